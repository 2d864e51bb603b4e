import { useSyncExternalStore } from 'react'

// "Ring for incoming calls": on unless the member switched it off in this browser.
export const RING_SETTING_KEY = 'orv_ring_incoming_v1'

const listeners = new Set<() => void>()

export function ringEnabled(): boolean {
  try {
    return localStorage.getItem(RING_SETTING_KEY) !== 'off'
  } catch {
    return true
  }
}

export function setRingEnabled(on: boolean): void {
  try {
    if (on) localStorage.removeItem(RING_SETTING_KEY)
    else localStorage.setItem(RING_SETTING_KEY, 'off')
  } catch {
    // Without storage the choice lasts as long as nothing reads it again.
  }
  for (const listener of [...listeners]) listener()
}

function subscribe(listener: () => void) {
  listeners.add(listener)
  // Another tab of the same browser may switch it too.
  const onStorage = (event: StorageEvent) => {
    if (event.key === RING_SETTING_KEY || event.key === null) listener()
  }
  window.addEventListener('storage', onStorage)
  return () => {
    listeners.delete(listener)
    window.removeEventListener('storage', onStorage)
  }
}

export function useRingEnabled(): boolean {
  return useSyncExternalStore(subscribe, ringEnabled)
}
