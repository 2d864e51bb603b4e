import { messageNotifications, messagePreviews } from '../core/browserSwitch'
import { setRingEnabled, useRingEnabled } from '../core/ringSetting'
import { askNotificationPermission } from '../core/systemNotification'

function Switch({ label, checked, onChange }: { label: string; checked: boolean; onChange(on: boolean): void }) {
  return (
    <label className="mt-3 flex cursor-pointer items-center justify-between gap-3 text-sm text-orv-ink">
      {label}
      <input
        type="checkbox"
        role="switch"
        checked={checked}
        onChange={(event) => onChange(event.target.checked)}
        className="size-5 shrink-0 cursor-pointer accent-orv-green"
      />
    </label>
  )
}

/** What rings and what notifies in this browser. */
export function CallSettingsCard({ className }: { className: string }) {
  const ring = useRingEnabled()
  const texts = messageNotifications.use()
  const previews = messagePreviews.use()
  return (
    <section aria-label="Notifications and sounds" className={className}>
      <h2 className="font-semibold text-orv-ink">Notifications and sounds</h2>
      <Switch label="Ring for incoming calls" checked={ring} onChange={setRingEnabled} />
      <Switch
        label="Message notifications"
        checked={texts}
        onChange={(on) => {
          messageNotifications.set(on)
          // Switching it on is the member's gesture that a browser wants before it asks.
          if (on) askNotificationPermission()
        }}
      />
      <Switch label="Show message text in notifications" checked={previews} onChange={messagePreviews.set} />
      <p className="mt-1 text-xs text-orv-gray">
        Kept in this browser. Notifications appear while Orvane is hidden or in the background; calls still show on screen when ringing is off.
      </p>
    </section>
  )
}
