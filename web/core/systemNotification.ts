// System notifications for a window the member is not looking at. A notification with the
// tag of an earlier one replaces it, so one conversation never stacks up several.

export interface SystemNotice {
  title: string
  body: string
  tag: string
  /** Stays until the member acts on it (an offered call); others fade by the system's rules. */
  requireInteraction?: boolean
  onClick(): void
}

export function notificationsAvailable(): boolean {
  return typeof window !== 'undefined' && 'Notification' in window
}

export function notificationsAllowed(): boolean {
  return notificationsAvailable() && Notification.permission === 'granted'
}

/** Asks once, inside a gesture of the member's; whatever the answer, the client works as before. */
export function askNotificationPermission(): void {
  if (!notificationsAvailable() || Notification.permission !== 'default') return
  try {
    void Promise.resolve(Notification.requestPermission()).catch(() => undefined)
  } catch {
    // Older browsers take a callback and throw on the promise form; no notifications there.
  }
}

/** Shows the notice; returns how to take it down again, or null when it cannot be shown. */
export function showSystemNotification(notice: SystemNotice): (() => void) | null {
  if (!notificationsAllowed()) return null
  let notification: Notification
  try {
    notification = new Notification(notice.title, { body: notice.body, tag: notice.tag, requireInteraction: notice.requireInteraction ?? false })
  } catch {
    // Some browsers allow notifications only from a service worker.
    return null
  }
  notification.onclick = () => {
    notice.onClick()
    notification.close()
  }
  return () => notification.close()
}
