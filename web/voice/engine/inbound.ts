import type { LiveCall } from '../voiceState'
import { bindCallEvents, clearRecord, dropCall, publishedStatus } from './callEvents'
import {
  INCOMING_DEADLINE_MS,
  INCOMING_WATCH_INTERVAL_MS,
  messageOf,
  restartWatcher,
  SDK_TIME_LIMIT_MS,
  type EngineContext,
} from './context'
import type { IncomingCallNotification } from './sdk'

/** The provider's invite becomes the offered call, replacing an earlier offer without refusing it. */
export function offerIncomingCall(ctx: EngineContext, notification: IncomingCallNotification): void {
  const invite = notification?.invite
  const details = invite?.details
  if (!invite || !details) return
  const callerNumber = details.caller_id_number || ''
  const record: LiveCall = {
    call: null,
    invite,
    id: details.callID,
    from: details.caller_id_number,
    to: details.callee_id_number,
    // The remote party sits in To, so the answered call shows the caller.
    parameters: { From: callerNumber, To: callerNumber || 'Unknown', CallSid: details.callID },
    status: 'incoming',
  }
  ctx.incoming = record
  startIncomingWatch(ctx, record)
  ctx.setState((s) => ({ ...s, incomingCall: record, status: 'incoming' }))
}

function withdrawOffer(ctx: EngineContext, record: LiveCall, reason: string): void {
  ctx.debug('incoming:cleared', reason)
  clearRecord(ctx, record)
}

/**
 * Watches an offered call at the service until the caller gives up, the service routes it
 * elsewhere, or the deadline passes, at which point the invite is refused.
 */
export function startIncomingWatch(ctx: EngineContext, record: LiveCall): void {
  const generation = restartWatcher(ctx.incomingWatch)
  const deadline = Date.now() + INCOMING_DEADLINE_MS
  const current = () => generation === ctx.incomingWatch.generation && ctx.incoming === record
  const check = async () => {
    if (!current()) return
    if (Date.now() >= deadline) {
      const invite = record.invite
      if (invite) {
        Promise.resolve()
          .then(() => invite.reject())
          .catch((error: unknown) => ctx.debug('incoming:timeout-reject-error', messageOf(error) || 'reject failed'))
      }
      withdrawOffer(ctx, record, 'timeout fallback')
      return
    }
    const incomingStatus = ctx.ops.incomingStatus
    if (incomingStatus && record.id) {
      try {
        const result = await incomingStatus(record.id)
        if (!current()) return
        if (result.ringing === false) {
          withdrawOffer(ctx, record, result.display_status || result.normalized_status || 'carrier ended')
          return
        }
      } catch (error) {
        if (!current()) return
        ctx.debug('incoming:status-error', messageOf(error) || 'status unavailable')
      }
    }
    ctx.incomingWatch.timer = setTimeout(check, INCOMING_WATCH_INTERVAL_MS)
  }
  ctx.incomingWatch.timer = setTimeout(check, INCOMING_WATCH_INTERVAL_MS)
}

export const ANSWER_JOIN_TIMEOUT = 'The call could not be connected in time.'

/**
 * The SDK accepts an offer at once and negotiates the media afterwards, with nothing to say when
 * that never completes: an answered call the provider has not connected within the time limit is
 * hung up rather than left on "connecting".
 */
function endIfNeverConnected(ctx: EngineContext, record: LiveCall): void {
  setTimeout(() => {
    if (ctx.active !== record || record.connected || record.joined) return
    ctx.debug('incoming:answer-timeout', record.id || '')
    dropCall(ctx, record)
    ctx.setState((s) => ({ ...s, error: ANSWER_JOIN_TIMEOUT, status: publishedStatus(ctx, 'error') }))
  }, SDK_TIME_LIMIT_MS)
}

/** The offer being accepted; a second Answer meanwhile does nothing. */
const answering = new WeakSet<EngineContext>()

export async function answerOffer(ctx: EngineContext): Promise<void> {
  const record = ctx.incoming
  if (!record?.invite || answering.has(ctx)) return
  answering.add(ctx)
  restartWatcher(ctx.incomingWatch)
  // One call at a time: answering ends the call in progress rather than leave it running
  // at the provider with no controls on screen.
  if (ctx.active && ctx.active !== record) dropCall(ctx, ctx.active)
  try {
    const call = await record.invite.accept(await ctx.callMedia())
    bindCallEvents(ctx, record, call, true)
    ctx.active = record
    if (ctx.incoming === record) ctx.incoming = null
    record.status = 'connecting'
    ctx.setState((s) => ({ ...s, activeCall: record, incomingCall: ctx.incoming, status: publishedStatus(ctx, s.status) }))
    endIfNeverConnected(ctx, record)
  } catch (error) {
    clearRecord(ctx, record)
    const message = messageOf(error) || 'The call could not be answered'
    ctx.setState((s) => ({ ...s, error: message, status: publishedStatus(ctx, 'error') }))
  } finally {
    answering.delete(ctx)
  }
}

/** Refuses the invite at the provider and tells the service, both at once. */
export async function declineOffer(ctx: EngineContext): Promise<void> {
  const record = ctx.incoming
  if (!record?.invite) return
  const invite = record.invite
  record.declined = true
  const declineIncoming = ctx.ops.declineIncoming
  const [local, server] = await Promise.all([
    Promise.resolve()
      .then(() => invite.reject())
      .then(
        () => true,
        (error: unknown) => {
          ctx.debug('incoming:local-reject-error', messageOf(error) || 'reject failed')
          return false
        },
      ),
    declineIncoming && record.id
      ? Promise.resolve()
          .then(() => declineIncoming(record.id as string))
          .then(
            () => true,
            (error: unknown) => {
              ctx.debug('incoming:server-reject-error', messageOf(error) || 'decline failed')
              return false
            },
          )
      : Promise.resolve(false),
  ])
  clearRecord(ctx, record)
  if (!local && !server) {
    ctx.setState((s) => ({
      ...s,
      error: 'The incoming call could not be declined. It may continue to ring.',
      status: publishedStatus(ctx, 'error'),
    }))
  }
}
