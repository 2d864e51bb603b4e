const box = 'mt-0.5 h-4 w-4 shrink-0 accent-orv-green'

/** The usage acknowledgment and the remember-me choice, shared by sign-in and the preview entry. */
export function ConsentFields(props: {
  acknowledged: boolean
  onAcknowledged(value: boolean): void
  keep: boolean
  onKeep(value: boolean): void
}) {
  return (
    <div className="grid gap-3 text-sm">
      <label className="flex items-start gap-3 rounded-xl border border-orv-line bg-black/20 p-3">
        <input type="checkbox" aria-label="Usage acknowledgment" className={box} checked={props.acknowledged} onChange={(e) => props.onAcknowledged(e.target.checked)} />
        <span className="text-orv-gray">
          I will not use Orvane for 911 or other emergency calls, for calls outside the United States or Canada, or to spam,
          harass, threaten, or abuse anyone.
        </span>
      </label>
      <label className="flex items-start gap-3 px-1">
        <input type="checkbox" aria-label="Keep me logged in" className={box} checked={props.keep} onChange={(e) => props.onKeep(e.target.checked)} />
        <span>Keep me logged in on this device</span>
      </label>
    </div>
  )
}
