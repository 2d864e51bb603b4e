import type { VoiceState } from '../voiceState'

/** What the in-app dock shows and the desktop host's call window mirrors. */
export interface CallSurfaceSnapshot {
  id: string
  direction: 'incoming' | 'outgoing'
  remoteNumber: string
  status: string
  statusLabel: string
  muted: boolean
  startedAt: number | null
  originRoute: string
  alwaysOnTop: boolean
}

/** The host side of the surface; absent outside the desktop host. */
export interface CallSurfaceHost {
  publish(snapshot: CallSurfaceSnapshot | null): Promise<unknown>
}

export const ACTIVE_CALL_SURFACE_KEY = 'orv_active_call_surface_v1'

export type SurfaceVoice = Pick<VoiceState, 'activeCall' | 'incomingCall' | 'activeNumber' | 'incomingNumber' | 'muted' | 'status'>

const LABELS: Record<string, string> = {
  incoming: 'Incoming',
  connecting: 'Connecting',
  ringing: 'Ringing',
  connected: 'Connected',
  registering: 'Getting ready',
  lost: 'Call lost: the connection dropped',
}

export function statusLabel(status: string): string {
  return LABELS[status] ?? status.replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase())
}

function storeSnapshot(snapshot: CallSurfaceSnapshot | null) {
  try {
    if (snapshot) localStorage.setItem(ACTIVE_CALL_SURFACE_KEY, JSON.stringify(snapshot))
    else localStorage.removeItem(ACTIVE_CALL_SURFACE_KEY)
  } catch {
    // Storage refused (private mode, quota): the dock and the host still get the snapshot.
  }
}

function storedCallStart(): { originRoute: string | null; startedAt: number | null } {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(ACTIVE_CALL_SURFACE_KEY) ?? 'null')
    if (!stored || typeof stored !== 'object') return { originRoute: null, startedAt: null }
    const { originRoute, startedAt } = stored as Partial<CallSurfaceSnapshot>
    return {
      originRoute: typeof originRoute === 'string' ? originRoute : null,
      startedAt: typeof startedAt === 'number' && Number.isFinite(startedAt) ? startedAt : null,
    }
  } catch {
    return { originRoute: null, startedAt: null }
  }
}

function callId(voice: SurfaceVoice): string {
  const call = voice.incomingCall ?? voice.activeCall
  const id = call?.parameters.InternalCallId ?? (call?.parameters.CallSid || call?.id)
  return id === undefined || id === null || id === '' ? 'active' : String(id)
}

/**
 * Turns voice states into snapshots of the current call. A call is published to the host
 * only once it is offered, ringing or connected; from then on every update goes out, and
 * null exactly once when the call is over.
 */
export function createCallSurface({ host, now = Date.now }: { host: CallSurfaceHost | null; now?: () => number }) {
  let snapshot: CallSurfaceSnapshot | null = null
  // A publisher rebuilt during a call keeps that call's origin and start.
  let { originRoute, startedAt } = storedCallStart()
  let publishing = false
  let alwaysOnTop = false
  const listeners = new Set<() => void>()

  function publish(next: CallSurfaceSnapshot | null) {
    if (!host) return
    host.publish(next).catch(() => undefined)
  }

  function setSnapshot(next: CallSurfaceSnapshot | null) {
    snapshot = next
    storeSnapshot(next)
    for (const listener of [...listeners]) listener()
  }

  return {
    current: () => snapshot,
    subscribe(listener: () => void) {
      listeners.add(listener)
      return () => {
        listeners.delete(listener)
      }
    },

    update(voice: SurfaceVoice, route: string) {
      const offered = Boolean(voice.incomingCall)
      if (!offered && !voice.activeCall) {
        if (publishing) publish(null)
        publishing = false
        originRoute = null
        startedAt = null
        alwaysOnTop = false
        if (snapshot) setSnapshot(null)
        else storeSnapshot(null)
        return
      }
      originRoute ??= route
      startedAt ??= now()
      const next: CallSurfaceSnapshot = {
        id: callId(voice),
        direction: offered ? 'incoming' : 'outgoing',
        remoteNumber: offered ? voice.incomingNumber : voice.activeNumber,
        status: voice.status,
        statusLabel: statusLabel(voice.status),
        muted: voice.muted,
        startedAt,
        originRoute,
        alwaysOnTop,
      }
      setSnapshot(next)
      if (offered || voice.status === 'ringing' || voice.status === 'connected') publishing = true
      if (publishing) publish(next)
    },

    /** The call window's "Keep on top" box; it takes effect at once, even before the call is published. */
    setAlwaysOnTop(value: boolean) {
      if (!snapshot) return
      alwaysOnTop = value
      const next = { ...snapshot, alwaysOnTop: value }
      setSnapshot(next)
      // From here on the host holds this call, so it must also hear when the call ends.
      publishing = true
      publish(next)
    },
  }
}

export type CallSurface = ReturnType<typeof createCallSurface>
