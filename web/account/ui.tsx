import type { ReactNode } from 'react'
import { TriangleAlert } from 'lucide-react'

// Small pieces shared by the account screens.

export function Kicker({ children, className = 'text-orv-gray' }: { children: ReactNode; className?: string }) {
  return <p className={`font-mono text-[11px] font-semibold uppercase tracking-[0.18em] ${className}`}>{children}</p>
}

export function ErrorBox({ children }: { children: ReactNode }) {
  return (
    <div role="alert" className="flex items-start gap-2 rounded-xl border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300">
      <TriangleAlert aria-hidden className="mt-0.5 size-4 shrink-0" />
      <span>{children}</span>
    </div>
  )
}

/**
 * Overlay and panel classes of a modal sheet: at the bottom on narrow screens, centred from 640 px.
 * On a short window (a zoomed page, a small laptop) the panel scrolls inside, so its buttons stay reachable.
 */
export const sheetOverlayClass = 'fixed inset-0 z-50 bg-black/60 backdrop-blur-sm'
export const sheetPanelClass =
  'orv-card fixed inset-x-0 bottom-0 z-50 max-h-[calc(90*var(--orv-dvh))] overflow-y-auto overscroll-contain rounded-t-3xl border border-orv-line bg-orv-panel text-orv-ink shadow-2xl outline-none ' +
  'sm:inset-x-auto sm:bottom-auto sm:left-1/2 sm:top-1/2 sm:w-full sm:max-w-md sm:-translate-x-1/2 sm:-translate-y-1/2 sm:rounded-3xl'
