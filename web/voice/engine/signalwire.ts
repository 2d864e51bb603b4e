import { loadChunk } from '../../core/chunks'
import { createCallLeftovers, type CallLeftovers, type CallMaker, type InstanceTable, type SessionEmitter } from './callLeftovers'
import { holdUnawaitedAnswerFailures } from './answerFailures'
import { createRelaySocketWatch, type RelaySocketWatch } from './relaySocketWatch'
import type { IncomingCallNotification, LoadVoiceSdk, SdkClient } from './sdk'

// The SDK hands out one client per page until that client is disconnected; a session that
// is still saying goodbye must finish before the next one asks for a client.
let leaving: Promise<unknown> = Promise.resolve()
// The watch over the sockets of the SDK's current session (the SDK reuses a session it still holds).
let sessionWatch: RelaySocketWatch | null = null

/** How long a disconnect may wait for the relay before its unanswered requests are given up. */
export const DISCONNECT_STEP_MS = 1_000
/**
 * How long the SDK then has to finish its disconnect before the socket is closed from outside.
 * Longer than the first step: a session closed from outside leaves the SDK holding its client,
 * so calling cannot be enabled again in this page, and a busy machine needs more than a second.
 */
export const DISCONNECT_FINISH_MS = 2_500

function finishes(work: Promise<unknown>, ms: number): Promise<boolean> {
  let timer: ReturnType<typeof setTimeout> | undefined
  const limit = new Promise<boolean>((resolve) => (timer = setTimeout(() => resolve(false), ms)))
  return Promise.race([work.then(() => true), limit]).finally(() => clearTimeout(timer))
}

/**
 * Ends the session within a bounded time: the SDK's own disconnect; failing that, the requests
 * the relay left unanswered are given up, so the SDK can finish it; failing that, the socket is closed.
 */
async function endSession(done: Promise<unknown>, watch: RelaySocketWatch | null, mayClose: boolean): Promise<void> {
  const settled = done.catch(() => undefined)
  if (await finishes(settled, DISCONNECT_STEP_MS)) return
  watch?.abandonUnanswered()
  if (await finishes(settled, DISCONNECT_FINISH_MS)) return
  if (mayClose) watch?.close()
}

/** How long a lost session's SDK may take to open its next socket, which its disconnect needs. */
export const LOST_SOCKET_WAIT_MS = 6_000

/**
 * Ends a session whose registration is gone. The SDK ends a session only while it holds a socket;
 * one that dropped holds none until its next attempt, and would never finish a disconnect asked
 * then, keeping its client for good. So the session's sockets are retired first (the SDK's next
 * attempt gets one that never opens) and the disconnect waits for the SDK to hold it.
 */
async function endLostSession(client: { disconnect(): Promise<unknown> }, watch: RelaySocketWatch | null): Promise<void> {
  watch?.close()
  if (watch) await finishes(watch.whenSocket(), LOST_SOCKET_WAIT_MS)
  await endSession(Promise.resolve().then(() => client.disconnect()), watch, false)
}

// One per page, as the SDK's watchers are.
let leftovers: CallLeftovers | null = null
function pageLeftovers(): CallLeftovers {
  if (!leftovers) {
    const media = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices
    // The SDK watches the speaker of each call where media elements can choose their output.
    const watchesSpeakers = typeof HTMLMediaElement !== 'undefined' && 'sinkId' in HTMLMediaElement.prototype
    leftovers = createCallLeftovers(media, watchesSpeakers)
  }
  return leftovers
}

/** The invite of an offer, whose answered call is followed like a dialled one. */
function followedOffer(notification: IncomingCallNotification, calls: CallLeftovers, maker: CallMaker): IncomingCallNotification {
  const invite = notification?.invite
  if (!invite) return notification
  return {
    ...notification,
    invite: { details: invite.details, accept: (params) => calls.follow(() => invite.accept(params), maker), reject: () => invite.reject() },
  }
}

/** The session emitter and instance table of the client, which the SDK's client object keeps for debugging. */
function callMakerOf(client: unknown): CallMaker {
  const inner = (client as { __wsClient?: { sessionEmitter?: Partial<SessionEmitter>; instanceMap?: Partial<InstanceTable> } } | null)?.__wsClient
  const emitter = inner?.sessionEmitter
  const table = inner?.instanceMap
  return {
    session: typeof emitter?.listeners === 'function' && typeof emitter.off === 'function' ? (emitter as SessionEmitter) : null,
    instances: typeof table?.getAll === 'function' && typeof table.remove === 'function' ? (table as InstanceTable) : null,
  }
}

let answerFailuresHeld = false

// The provider's SDK is a separate chunk: nothing of it loads before calling is likely (the
// dialer shows) or the member enables calling or dials, and the preview never loads it.
export const loadSignalWireSdk: LoadVoiceSdk = async () => {
  const { SignalWire } = await loadChunk(() => import('@signalwire/js'))
  if (!answerFailuresHeld && typeof window !== 'undefined') {
    answerFailuresHeld = true
    holdUnawaitedAnswerFailures(window)
  }
  return {
    connect: async (options) => {
      // A disconnect that never completes holds no one up for long; a lost session may need a few seconds.
      await finishes(leaving.catch(() => undefined), 10_000)
      // The SDK's session takes the page's WebSocket constructor when it is made, here.
      const watch = createRelaySocketWatch(window.WebSocket)
      const PageSocket = window.WebSocket
      window.WebSocket = watch.Socket
      let client: SdkClient
      try {
        // The SDK's own types describe room sessions in full; the engine uses a small part of them.
        client = (await SignalWire(options as Parameters<typeof SignalWire>[0])) as unknown as SdkClient
      } finally {
        window.WebSocket = PageSocket
      }
      if (watch.used || !sessionWatch) sessionWatch = watch
      const ownWatch = sessionWatch
      const calls = pageLeftovers()
      const maker = callMakerOf(client)
      return {
        online: ({ incomingCallHandlers: { websocket } }) =>
          client.online({ incomingCallHandlers: { websocket: (notification) => websocket(followedOffer(notification, calls, maker)) } }),
        offline: () => client.offline(),
        dial: (params) => calls.follow(() => client.dial(params), maker),
        disconnect: (options) => {
          ownWatch?.onSignal(null)
          const ended = options?.lost
            ? endLostSession(client, ownWatch)
            : endSession(Promise.resolve().then(() => client.disconnect()), ownWatch, !options?.retry)
          leaving = ended
          return ended
        },
        onSession: (listener) => {
          ownWatch?.onSignal(listener)
          return () => ownWatch?.onSignal(null)
        },
      }
    },
  }
}
