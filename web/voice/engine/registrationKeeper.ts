import type { LiveCall } from '../voiceState'
import { onWake, type WakeReason } from '../../core/wake'
import { clearRecord, publishedStatus } from './callEvents'
import { SDK_TIME_LIMIT_MS, restartWatcher, type EngineContext } from './context'
import { offerIncomingCall } from './inbound'
import { CALL_LOST_MESSAGE, createReRegistration, type TryOutcome } from './reRegistration'
import { ignoreFailure, type SdkClient, type SessionSignal } from './sdk'

/**
 * How long the SDK has to take its dropped session back (it tries again after one to four
 * seconds) before the registration counts as gone. A call survives only a resumed session.
 */
export const RESUME_WINDOW_MS = 10_000
/** How long the dock keeps a call lost with the connection, saying so, before it goes. */
export const LOST_CALL_SHOWN_MS = 8_000
/** Wake signs closer together than this are one wake (the host's resume and the sleep check both tell). */
export const WAKE_SETTLE_MS = 60_000

export interface KeeperOptions {
  ctx: EngineContext
  /** One registration with a fresh token; says whether to try again. */
  renew(): Promise<TryOutcome>
  /** Lets go of the microphone stream held for the registration. */
  releaseMicrophone(): void
  wakeSigns?: typeof onWake
  isOnline?: () => boolean
  now?: () => number
}

export interface RegistrationKeeper {
  /** A registration completed on `client`: from now on its loss is noticed. */
  registered(client: SdkClient): void
  /** Ends everything the keeper runs (the engine's teardown). */
  stop(): void
  /** A try stopped for good, or the member registers by hand: tries to come are dropped. */
  giveUp(): void
}

const browserOnline = () => typeof navigator === 'undefined' || navigator.onLine !== false

/** Notices that calling's registration is gone and has it registered again. */
export function createRegistrationKeeper(options: KeeperOptions): RegistrationKeeper {
  const { ctx } = options
  const now = options.now ?? (() => Date.now())
  const isOnline = options.isOnline ?? browserOnline
  const retries = createReRegistration({ tryOnce: options.renew, isOnline })
  let stopSession: (() => void) | null = null
  let resumeTimer: ReturnType<typeof setTimeout> | undefined
  let stopWake: (() => void) | null = null
  let lastWake = -Infinity
  // Calling is on in this page: it registered, and no lasting refusal or teardown ended that.
  let enabled = false
  // Bumped whenever the session changes, so that a late probe of an earlier one changes nothing.
  let sessionGeneration = 0

  function showReconnecting() {
    ctx.setState((s) => ({ ...s, ready: false, reconnecting: true, status: publishedStatus(ctx, 'reconnecting') }))
  }

  /** The connection is in doubt: not registered until the session proves itself again. */
  function inDoubt() {
    if (!ctx.registered) return
    ctx.registered = false
    showReconnecting()
  }

  function trusted() {
    clearTimeout(resumeTimer)
    resumeTimer = undefined
    if (ctx.registered || retries.active || !ctx.client) return
    ctx.registered = true
    ctx.setState((s) => ({ ...s, ready: true, reconnecting: false, error: '', status: publishedStatus(ctx, 'ready') }))
  }

  /** A call that went with the connection: the dock says so for a while, then it goes. */
  function loseCall(record: LiveCall) {
    const lost: LiveCall = { ...record, call: null, invite: null, status: 'lost' }
    ctx.active = lost
    ctx.setState((s) => ({ ...s, activeCall: lost, muted: false, error: CALL_LOST_MESSAGE }))
    setTimeout(() => clearRecord(ctx, lost), LOST_CALL_SHOWN_MS)
  }

  /** The registration is gone for good: let go of the session and register anew. */
  function lost() {
    ctx.debug('session:lost')
    sessionGeneration += 1
    clearTimeout(resumeTimer)
    resumeTimer = undefined
    stopSession?.()
    stopSession = null
    ctx.registered = false
    const client = ctx.client
    ctx.client = null
    if (client) ignoreFailure(() => client.disconnect({ lost: true }))
    options.releaseMicrophone()
    const offered = ctx.incoming
    if (offered) {
      ctx.incoming = null
      restartWatcher(ctx.incomingWatch)
      ctx.setState((s) => ({ ...s, incomingCall: null }))
    }
    const active = ctx.active
    if (active && active.status !== 'lost') loseCall(active)
    ctx.setState((s) => ({ ...s, registering: false, status: publishedStatus(ctx, 'reconnecting') }))
    showReconnecting()
    retries.lost()
  }

  function onSignal(signal: SessionSignal) {
    ctx.debug('session:signal', signal)
    switch (signal) {
      case 'reconnecting':
        inDoubt()
        // Repeated drops while the SDK tries again keep the first deadline.
        if (resumeTimer === undefined && !retries.active) resumeTimer = setTimeout(lost, RESUME_WINDOW_MS)
        return
      case 'resumed':
        return trusted()
      case 'restarted':
      case 'refused':
        return lost()
    }
  }

  /** Asks the relay whether the registration still stands: it confirms the endpoint again. */
  function probe() {
    const client = ctx.client
    if (!client) return
    const generation = sessionGeneration
    let timer: ReturnType<typeof setTimeout> | undefined
    const limit = new Promise<never>((_, reject) => (timer = setTimeout(() => reject(new Error('no answer')), SDK_TIME_LIMIT_MS)))
    Promise.race([client.online({ incomingCallHandlers: { websocket: (notification) => offerIncomingCall(ctx, notification) } }), limit])
      .then((confirmation) => {
        if (generation !== sessionGeneration) return
        if (confirmation === undefined || confirmation === null) lost()
        else trusted()
      })
      .catch(() => {
        if (generation === sessionGeneration) lost()
      })
      .finally(() => clearTimeout(timer))
  }

  function onWakeSign(reason: WakeReason) {
    if (!enabled) return
    ctx.debug('page:wake', reason)
    switch (reason) {
      case 'offline':
        return inDoubt()
      case 'online':
        if (retries.active) return retries.now()
        // The socket may have lived through it; the relay says whether the registration did.
        if (!ctx.registered && resumeTimer === undefined) probe()
        return
      case 'resume':
      case 'sleep': {
        const at = now()
        if (at - lastWake < WAKE_SETTLE_MS) return
        lastWake = at
        // After a sleep the relay has long let the session go: register anew at once.
        if (!retries.active) lost()
        return retries.now()
      }
      case 'visible':
        return
    }
  }

  return {
    registered(client) {
      sessionGeneration += 1
      clearTimeout(resumeTimer)
      resumeTimer = undefined
      stopSession?.()
      stopSession = client.onSession?.(onSignal) ?? null
      // Tries that are still scheduled belong to a loss this registration mended.
      retries.stop()
      enabled = true
      stopWake ??= (options.wakeSigns ?? onWake)(onWakeSign)
      ctx.setState((s) => ({ ...s, reconnecting: false }))
    },
    giveUp() {
      enabled = false
      retries.stop()
      clearTimeout(resumeTimer)
      resumeTimer = undefined
    },
    stop() {
      enabled = false
      sessionGeneration += 1
      retries.stop()
      clearTimeout(resumeTimer)
      resumeTimer = undefined
      stopSession?.()
      stopSession = null
      stopWake?.()
      stopWake = null
    },
  }
}
