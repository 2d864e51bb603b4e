// The system notification of an offered call, for a window the member is not looking at.
import { askNotificationPermission as ask, showSystemNotification } from '../../core/systemNotification'

/** Asked when the member enables calling; whatever the answer, calling goes on as before. */
export function askNotificationPermission(): void {
  ask()
}

/** Shows "Incoming call" with the caller; returns how to take it down again, or null when it cannot be shown. */
export function showIncomingNotification(caller: string, tag: string, onClick: () => void): (() => void) | null {
  return showSystemNotification({ title: 'Incoming call', body: caller, tag, requireInteraction: true, onClick })
}
