import { useEffect, useState, useSyncExternalStore } from 'react'

/** Remembers when the active call first reached "connected"; forgets it when no call is active. */
function createConnectedAt() {
  let since: number | null = null
  const listeners = new Set<() => void>()
  const set = (next: number | null) => {
    since = next
    listeners.forEach((listener) => listener())
  }
  return {
    get: () => since,
    subscribe(listener: () => void) {
      listeners.add(listener)
      return () => void listeners.delete(listener)
    },
    observe(active: boolean, connected: boolean) {
      if (!active) {
        if (since !== null) set(null)
      } else if (connected && since === null) set(Date.now())
    },
  }
}

/** The moment the active call connected, in epoch milliseconds, or null. */
export function useConnectedAt(active: boolean, connected: boolean): number | null {
  const [tracker] = useState(createConnectedAt)
  useEffect(() => tracker.observe(active, connected), [tracker, active, connected])
  return useSyncExternalStore(tracker.subscribe, tracker.get)
}
