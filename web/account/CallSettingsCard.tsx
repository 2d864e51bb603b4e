import { setRingEnabled, useRingEnabled } from '../core/ringSetting'

/** Preferences for calls in this browser. */
export function CallSettingsCard({ className }: { className: string }) {
  const ring = useRingEnabled()
  return (
    <section aria-label="Calls" className={className}>
      <h2 className="font-semibold text-orv-ink">Calls</h2>
      <label className="mt-3 flex cursor-pointer items-center justify-between gap-3 text-sm text-orv-ink">
        Ring for incoming calls
        <input
          type="checkbox"
          role="switch"
          checked={ring}
          onChange={(event) => setRingEnabled(event.target.checked)}
          className="size-5 shrink-0 cursor-pointer accent-orv-green"
        />
      </label>
      <p className="mt-1 text-xs text-orv-gray">Kept in this browser. Calls still show on screen when it is off.</p>
    </section>
  )
}
