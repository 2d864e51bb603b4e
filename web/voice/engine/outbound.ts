import { normalizePhoneNumber } from '../../core/phone'
import type { CallStatus } from '../../core/records'
import type { LiveCall } from '../voiceState'
import { applyPendingMute, bindCallEvents, clearRecord, publishedStatus, setCallStatus } from './callEvents'
import {
  CARRIER_POLL_IDLE_LIMIT,
  CARRIER_POLL_INTERVAL_MS,
  SDK_TIME_LIMIT_MS,
  messageOf,
  restartWatcher,
  type EngineContext,
} from './context'
import { endSdkCall, ignoreFailure, type SdkCall } from './sdk'

const TERMINAL = new Set(['busy', 'no_answer', 'declined', 'failed', 'unreachable', 'canceled', 'not_connected', 'completed'])

const OUTCOME_LABELS: Record<string, string> = {
  busy: 'Busy',
  no_answer: 'No answer',
  declined: 'Declined',
  failed: 'Could not connect',
  unreachable: 'Could not connect',
  canceled: 'Canceled',
  not_connected: 'Not connected',
  completed: 'Call ended',
}

export function outcomeLabel(status: Pick<CallStatus, 'normalized_status' | 'display_status'>): string {
  if (status.display_status) return status.display_status
  return OUTCOME_LABELS[status.normalized_status] ?? ''
}

/**
 * Follows the carrier leg of an outbound call at the service. It keeps asking after the call
 * is cleared, until the carrier's outcome is known or 15 polls found no call.
 */
export function startCarrierPoll(ctx: EngineContext, callId: string | number): void {
  const generation = restartWatcher(ctx.carrierPoll)
  const status = ctx.ops.status
  if (!status) return
  let idlePolls = 0
  // The poll speaks for its own call only: another call may be active by the time it answers.
  const ownCall = () => (ctx.active && String(ctx.active.parameters.InternalCallId) === String(callId) ? ctx.active : null)
  const poll = async () => {
    if (generation !== ctx.carrierPoll.generation) return
    try {
      const { call } = await status(callId)
      if (generation !== ctx.carrierPoll.generation) return
      const parts = [call.normalized_status, call.status_source, call.raw_provider_status].filter(Boolean)
      ctx.debug('carrier:status', parts.join(' '))
      const record = ownCall()
      if (call.normalized_status === 'answered') {
        if (record) setCallStatus(ctx, record, 'connected')
      } else if (TERMINAL.has(call.normalized_status)) {
        const label = outcomeLabel(call)
        if (record && label) record.status = label.toLowerCase()
        ctx.setState((s) => ({ ...s, status: record && label ? publishedStatus(ctx, s.status) : s.status, lastOutcome: label }))
        return
      }
    } catch (error) {
      if (generation !== ctx.carrierPoll.generation) return
      ctx.debug('carrier:status-error', messageOf(error) || 'status unavailable')
    }
    if (!ownCall()) {
      idlePolls += 1
      if (idlePolls >= CARRIER_POLL_IDLE_LIMIT) return
    }
    ctx.carrierPoll.timer = setTimeout(poll, CARRIER_POLL_INTERVAL_MS)
  }
  void poll()
}

export const CALL_JOIN_TIMEOUT = 'The call could not be connected in time. Try again.'

/** The SDK's `start` waits for the call to join the provider's session, with no limit of its own. */
function joinedWithin(start: Promise<unknown>): Promise<unknown> {
  let timer: ReturnType<typeof setTimeout> | undefined
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(CALL_JOIN_TIMEOUT)), SDK_TIME_LIMIT_MS)
  })
  return Promise.race([start, limit]).finally(() => clearTimeout(timer))
}

export const CALL_MEDIA = { audio: true, video: false, negotiateAudio: true, negotiateVideo: false } as const

/** The service authorises the call first, then the provider dials its gateway. */
export async function placeCall(ctx: EngineContext, typed: string, ensureRegistered: () => Promise<void>): Promise<LiveCall> {
  const number = normalizePhoneNumber(typed)
  await ensureRegistered()
  restartWatcher(ctx.carrierPoll)
  ctx.setState((s) => ({ ...s, error: '', status: ctx.incoming ? 'incoming' : 'connecting', lastOutcome: '' }))
  let sdkCall: SdkCall | undefined
  let placed: LiveCall | undefined
  try {
    ctx.debug('outbound:authorizing', number)
    const ticket = await ctx.ops.start(number)
    if (!ticket.authorization || !ticket.gateway_address) throw new Error('The outbound calling gateway is not configured.')
    const client = ctx.client
    if (!client) throw new Error('Calling is unavailable')
    ctx.debug('outbound:dialing', ticket.gateway_address)
    const media = await ctx.callMedia()
    sdkCall = await client.dial({
      to: ticket.gateway_address,
      ...media,
      userVariables: { orvane_authorization: ticket.authorization, orvane_call_id: String(ticket.call_id) },
    })
    const caller = ticket.caller_number || ctx.tokenCallerNumber
    const record: LiveCall = {
      call: sdkCall,
      invite: null,
      id: sdkCall.id,
      from: caller,
      to: number,
      parameters: { From: caller || '', To: number, CallSid: sdkCall.id || '', InternalCallId: ticket.call_id },
      status: 'connecting',
    }
    placed = record
    startCarrierPoll(ctx, ticket.call_id)
    bindCallEvents(ctx, record, sdkCall, false)
    ctx.active = record
    // An offer that is still waiting stays published: the engine still answers or declines it.
    ctx.setState((s) => ({ ...s, activeCall: record, incomingCall: ctx.incoming, status: publishedStatus(ctx, s.status) }))
    await joinedWithin(sdkCall.start())
    record.joined = true
    applyPendingMute(ctx, record, sdkCall)
    ctx.debug('outbound:started', sdkCall.id)
    return record
  } catch (error) {
    const call = sdkCall
    if (call) ignoreFailure(() => endSdkCall(call))
    // A call that failed to start is over: no record is left without a call behind it.
    if (placed) clearRecord(ctx, placed)
    const message = messageOf(error) || 'Calling is unavailable'
    ctx.setState((s) => ({ ...s, status: publishedStatus(ctx, 'ready'), error: message }))
    throw error instanceof Error ? error : new Error(message)
  }
}

export async function hangupCall(ctx: EngineContext): Promise<void> {
  const record = ctx.active
  if (!record) return
  if (record.call) {
    try {
      await endSdkCall(record.call)
    } catch {
      // The call is ended locally whatever the provider says.
    }
  }
  clearRecord(ctx, record)
}

/**
 * Mutes or unmutes the active call. The SDK refuses both before the call has joined; a call
 * that is still connecting keeps the choice and gets it when it joins.
 */
export async function toggleCallMute(ctx: EngineContext): Promise<void> {
  const muted = !ctx.getState().muted
  const record = ctx.active
  const call = record?.call
  if (!record || !call) return
  try {
    if (muted) await call.audioMute()
    else await call.audioUnmute()
  } catch (error) {
    if (record.joined || ctx.active !== record) throw error
    record.pendingMute = muted
  }
  if (ctx.active === record) ctx.setState((s) => ({ ...s, muted }))
}
