import { Flame } from 'lucide-react'

/** The flame tile beside the wordmark; the full form adds the tagline. */
export function Logo({ compact = false, className = '' }: { compact?: boolean; className?: string }) {
  const tile = compact ? 'h-9 w-9 rounded-xl' : 'h-12 w-12 rounded-2xl'
  return (
    <span className={`inline-flex items-center gap-3 ${className}`}>
      <span className={`grid shrink-0 place-items-center bg-orv-green text-orv-bg ${tile}`} aria-hidden="true">
        <Flame size={compact ? 20 : 26} strokeWidth={2.4} />
      </span>
      <span className="flex flex-col leading-none">
        <span className={`font-semibold tracking-tight ${compact ? 'text-lg' : 'text-2xl'}`}>
          Orv<span className="text-orv-orange">ane</span>
        </span>
        {!compact && (
          <span className="mt-1.5 font-mono text-[0.65rem] uppercase tracking-[0.2em] text-orv-gray">Private phone access</span>
        )}
      </span>
    </span>
  )
}
