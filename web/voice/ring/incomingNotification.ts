// The system notification of an offered call, for a window the member is not looking at.

function notificationsAvailable(): boolean {
  return typeof window !== 'undefined' && 'Notification' in window
}

/** Asked when the member enables calling; whatever the answer, calling goes on as before. */
export function askNotificationPermission(): void {
  if (!notificationsAvailable() || Notification.permission !== 'default') return
  try {
    void Promise.resolve(Notification.requestPermission()).catch(() => undefined)
  } catch {
    // Older browsers take a callback and throw on the promise form; no notifications there.
  }
}

/** Shows "Incoming call" with the caller; returns how to take it down again, or null when it cannot be shown. */
export function showIncomingNotification(caller: string, tag: string, onClick: () => void): (() => void) | null {
  if (!notificationsAvailable() || Notification.permission !== 'granted') return null
  let notification: Notification
  try {
    notification = new Notification('Incoming call', { body: caller, tag, requireInteraction: true })
  } catch {
    // Some browsers allow notifications only from a service worker.
    return null
  }
  notification.onclick = () => {
    onClick()
    notification.close()
  }
  return () => notification.close()
}
