/** The current call as the desktop host relays it to this window. */
export interface CallSnapshot {
  id: string
  direction: string
  remoteNumber: string
  status: string
  statusLabel: string
  muted: boolean
  startedAt?: number | null
  originRoute: string
  alwaysOnTop: boolean
}

/** What the page sends back through the host; the host forwards all but the first and the last. */
export type CallControlAction =
  | 'call-control-ready'
  | 'answer'
  | 'decline'
  | 'toggle-mute'
  | 'hangup'
  | 'open-origin'
  | { type: 'always-on-top'; value: boolean }

/** The host sends snapshots or null; anything that is not an object means no call. */
export function asSnapshot(payload: unknown): CallSnapshot | null {
  return payload !== null && typeof payload === 'object' && !Array.isArray(payload) ? (payload as CallSnapshot) : null
}

export function isOfferedIncoming(snapshot: CallSnapshot): boolean {
  return snapshot.direction === 'incoming' && snapshot.status === 'incoming'
}

/** Whole minutes and two-digit seconds since the call started; empty when there is no start. */
export function formatElapsed(startedAt: number | null | undefined, now: number): string {
  if (!startedAt) return ''
  const seconds = Math.max(0, Math.floor((now - startedAt) / 1000))
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`
}
