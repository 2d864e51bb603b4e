import type { LiveCall } from '../voiceState'
import { restartWatcher, type EngineContext } from './context'
import type { SdkCall } from './sdk'

const PRE_RING = new Set(['created', 'new', 'requesting', 'trying', 'connecting'])
const RINGING = new Set(['early', 'ringing'])
const CONNECTED = new Set(['active', 'answered'])
const ENDED = new Set(['ending', 'ended'])

function isTracked(ctx: EngineContext, record: LiveCall): boolean {
  return ctx.active === record || ctx.incoming === record
}

/** The status to publish once a record is no longer tracked. */
function idleStatus(ctx: EngineContext, current: string): string {
  // An offer still waiting keeps its prompt: the Answer controls key on "incoming".
  if (ctx.incoming) return 'incoming'
  return ctx.registered ? 'ready' : current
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
    status: idleStatus(ctx, s.status),
    // Mute belongs to the call that ended; an offer going away leaves a muted call muted.
    muted: wasActive ? false : s.muted,
  }))
}

function connectedStatus(ctx: EngineContext, inbound: boolean, current: string): string {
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

/** Follows an SDK call's events; binding also stores the call object in the record. */
export function bindCallEvents(ctx: EngineContext, record: LiveCall, call: SdkCall, inbound: boolean): void {
  record.call = call
  call.on('call.state', (event) => {
    const state = event?.call_state
    if (!state || !isTracked(ctx, record)) return
    if (ENDED.has(state)) {
      clearRecord(ctx, record)
      return
    }
    if (CONNECTED.has(state)) {
      ctx.active = record
      if (ctx.incoming === record) {
        ctx.incoming = null
        restartWatcher(ctx.incomingWatch)
      }
      ctx.setState((s) => ({
        ...s,
        activeCall: record,
        incomingCall: ctx.incoming,
        status: connectedStatus(ctx, inbound, s.status),
      }))
      return
    }
    ctx.setState((s) => ({ ...s, status: stateStatus(state, inbound) }))
  })
  call.once('call.left', () => clearRecord(ctx, record))
  call.once('destroy', () => clearRecord(ctx, record))
}
