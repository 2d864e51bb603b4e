import { useEffect, useSyncExternalStore } from 'react'
import type { LiveCall } from '../voiceState'

// Kept by call rather than by screen: leaving the dialer during a call and coming back must
// not restart the count that the hang-up report carries.
const connectedSince = new WeakMap<LiveCall, number>()
const listeners = new Set<() => void>()

function subscribe(listener: () => void) {
  listeners.add(listener)
  return () => void listeners.delete(listener)
}

function markConnected(call: LiveCall) {
  if (connectedSince.has(call)) return
  connectedSince.set(call, Date.now())
  listeners.forEach((listener) => listener())
}

/** When the active call first reached "connected", in epoch milliseconds; null without a call or before. */
export function useConnectedAt(call: LiveCall | null, connected: boolean): number | null {
  useEffect(() => {
    if (call && connected) markConnected(call)
  }, [call, connected])
  return useSyncExternalStore(subscribe, () => (call ? (connectedSince.get(call) ?? null) : null))
}
