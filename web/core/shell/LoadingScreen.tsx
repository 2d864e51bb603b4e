import { Logo } from './Logo'

export function LoadingScreen() {
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-4" aria-busy="true">
      <Logo className="animate-pulse" />
      <p className="font-mono text-xs uppercase tracking-[0.2em] text-orv-gray">Opening Orvane</p>
    </main>
  )
}
