import { useSyncExternalStore } from 'react'

// A yes/no preference kept in this browser's local storage: absent means the default, and only
// the other value is written, so a default that changes later reaches everyone who never chose.

export interface BrowserSwitch {
  key: string
  get(): boolean
  set(on: boolean): void
  use(): boolean
}

export function browserSwitch(key: string, defaultOn: boolean): BrowserSwitch {
  const off = defaultOn ? 'off' : 'on'
  const listeners = new Set<() => void>()
  const get = () => {
    try {
      return (localStorage.getItem(key) === off) !== defaultOn
    } catch {
      return defaultOn
    }
  }
  const set = (on: boolean) => {
    try {
      if (on === defaultOn) localStorage.removeItem(key)
      else localStorage.setItem(key, off)
    } catch {
      // Without storage the choice lasts as long as nothing reads it again.
    }
    for (const listener of [...listeners]) listener()
  }
  const subscribe = (listener: () => void) => {
    listeners.add(listener)
    // Another tab of the same browser may switch it too.
    const onStorage = (event: StorageEvent) => {
      if (event.key === key || event.key === null) listener()
    }
    window.addEventListener('storage', onStorage)
    return () => {
      listeners.delete(listener)
      window.removeEventListener('storage', onStorage)
    }
  }
  return { key, get, set, use: () => useSyncExternalStore(subscribe, get) }
}

/** "Message notifications": a system notification for each new text while the window is out of sight. */
export const messageNotifications = browserSwitch('orv_message_notifications_v1', true)
/** "Show message text in notifications": off keeps the text on screen only. */
export const messagePreviews = browserSwitch('orv_message_previews_v1', true)
