import type { LiveCall } from '../voiceState'
import { restartWatcher, type EngineContext } from './context'
import { endSdkCall, ignoreFailure, type CallStateEvent, type SdkCall } from './sdk'

const PRE_RING = new Set(['created', 'new', 'requesting', 'trying', 'connecting'])
const RINGING = new Set(['early', 'ringing'])
const CONNECTED = new Set(['active', 'answered'])
const ENDED = new Set(['ending', 'ended'])

function isTracked(ctx: EngineContext, record: LiveCall): boolean {
  return ctx.active === record || ctx.incoming === record
}

/**
 * The engine status that the screens show. Each call keeps its own status: a waiting offer
 * shows "incoming" (its Answer and Decline key on it), otherwise the active call's own status,
 * and with no call "ready" once registered.
 */
export function publishedStatus(ctx: EngineContext, fallback: string): string {
  if (ctx.incoming) return 'incoming'
  if (ctx.active?.status) return ctx.active.status
  return ctx.registered ? 'ready' : fallback
}

/** Sets one call's own status and publishes what follows from it. */
export function setCallStatus(ctx: EngineContext, record: LiveCall, status: string): void {
  record.status = status
  ctx.setState((s) => ({ ...s, status: publishedStatus(ctx, s.status) }))
}

/** Forgets a call; a late event of a call that is no longer tracked changes nothing. */
export function clearRecord(ctx: EngineContext, record: LiveCall): void {
  if (!isTracked(ctx, record)) return
  const wasActive = ctx.active === record
  if (wasActive) ctx.active = null
  if (ctx.incoming === record) {
    ctx.incoming = null
    restartWatcher(ctx.incomingWatch)
  }
  ctx.setState((s) => ({
    ...s,
    activeCall: ctx.active,
    incomingCall: ctx.incoming,
    status: publishedStatus(ctx, s.status),
    // Mute belongs to the call that ended; an offer going away leaves a muted call muted.
    muted: wasActive ? false : s.muted,
  }))
}

function connectedStatus(ctx: EngineContext, inbound: boolean, current: string | undefined): string {
  if (inbound || !ctx.ops.status) return 'connected'
  // With carrier polling the gateway's answer is not the callee's: only the carrier says connected.
  if (current === 'ringing' || current === 'connected') return current
  return 'connecting'
}

function stateStatus(state: string, inbound: boolean): string {
  if (inbound) return state
  if (PRE_RING.has(state)) return 'connecting'
  if (RINGING.has(state)) return 'ringing'
  return state
}

/**
 * Whether a call-state event is about this call: the SDK hands every call object the events
 * of every call, so an event counts only when it names this call's leg or the session it joined.
 */
function belongsTo(call: SdkCall, event: CallStateEvent): boolean {
  if (!event.call_id && !event.room_session_id) return true
  if (event.call_id && (event.call_id === call.callId || event.call_id === call.id)) return true
  return Boolean(event.room_session_id && call.roomSessionId && event.room_session_id === call.roomSessionId)
}

/** Applies a mute chosen before the call joined; the state shows the truth if the SDK refuses. */
export function applyPendingMute(ctx: EngineContext, record: LiveCall, call: SdkCall): void {
  const muted = record.pendingMute
  record.pendingMute = undefined
  if (muted === undefined || ctx.active !== record) return
  Promise.resolve()
    .then(() => (muted ? call.audioMute() : call.audioUnmute()))
    .catch(() => {
      if (ctx.active === record) ctx.setState((s) => ({ ...s, muted: !muted }))
    })
}

/** Follows an SDK call's events; binding also stores the call object in the record. */
export function bindCallEvents(ctx: EngineContext, record: LiveCall, call: SdkCall, inbound: boolean): void {
  record.call = call
  call.on('call.state', (event) => {
    const state = event?.call_state
    if (!state || !isTracked(ctx, record) || !belongsTo(call, event)) return
    if (ENDED.has(state)) {
      clearRecord(ctx, record)
      return
    }
    if (CONNECTED.has(state)) {
      record.connected = true
      ctx.active = record
      if (ctx.incoming === record) {
        ctx.incoming = null
        restartWatcher(ctx.incomingWatch)
      }
      record.status = connectedStatus(ctx, inbound, record.status)
      ctx.setState((s) => ({ ...s, activeCall: record, incomingCall: ctx.incoming, status: publishedStatus(ctx, s.status) }))
      return
    }
    setCallStatus(ctx, record, stateStatus(state, inbound))
  })
  call.once('call.joined', () => {
    record.joined = true
    applyPendingMute(ctx, record, call)
  })
  call.once('call.left', () => clearRecord(ctx, record))
  call.once('destroy', () => clearRecord(ctx, record))
}

/** Ends a call at the provider without waiting, and forgets it. */
export function dropCall(ctx: EngineContext, record: LiveCall): void {
  const call = record.call
  if (call) ignoreFailure(() => endSdkCall(call))
  clearRecord(ctx, record)
}
