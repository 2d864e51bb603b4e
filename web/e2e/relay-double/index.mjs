// A stand-in for the provider's relay service, speaking the JSON-RPC the provider's browser SDK
// speaks over its WebSocket: signalwire.connect, subscriber.online/offline, webrtc.verto
// carrying verto.invite/answer/bye/modify, call.mute, and signalwire.event pushes (verto
// messages, call.joined, call.state). The page's real SDK opens its socket to the relay host
// named in the voice token; Playwright routes that socket here, so nothing leaves the machine.
import { randomUUID } from 'node:crypto'
import { answerFor, inboundOffer } from './sdp.mjs'

/** A host under the provider's domain, so the client's content security policy admits it. */
export const RELAY_HOST = 'e2e-relay.signalwire.com'
const NODE_ID = 'e2e-node'

const base64url = (value) => Buffer.from(JSON.stringify(value)).toString('base64url')

/**
 * A subscriber token as the SDK reads it: a JWT whose header names the relay host in `ch`.
 * It is never verified; the double accepts any token.
 */
export function relayToken({ host = RELAY_HOST, subscriber = 'e2e-subscriber' } = {}) {
  const header = { typ: 'SAT', alg: 'none', ch: host }
  const payload = { sub: subscriber, jti: randomUUID(), exp: Math.floor(Date.now() / 1000) + 3600 }
  return `${base64url(header)}.${base64url(payload)}.e2e`
}

const rpcResult = (id, result) => ({ jsonrpc: '2.0', id, result })

/** The verto method inside a webrtc.verto request, else the request's own method. */
function methodOf(message) {
  return message?.method === 'webrtc.verto' ? (message.params?.message?.method ?? message.method) : message?.method
}

/**
 * Routes the relay host's WebSocket of every page in `context` to a new double.
 *
 * `options.host`: the relay host (default RELAY_HOST); `options.joinOutbound` (default true):
 * whether an outbound call joins its room as soon as the relay accepted its invite.
 */
export async function startRelayDouble(context, { host = RELAY_HOST, joinOutbound = true } = {}) {
  const received = []
  const log = []
  const silenced = new Set()
  const calls = new Map()
  const waiters = new Set()
  let socket = null
  let sockets = 0
  // Sessions the relay holds, by protocol: a socket that connects naming one is taken back into it.
  const sessions = new Map()
  let refusing = false
  let refused = 0

  function notify() {
    for (const waiter of [...waiters]) waiter()
  }

  function send(message) {
    if (!socket) throw new Error('relay double: the page has no open relay socket')
    socket.send(JSON.stringify(message))
  }

  /** Pushes a provider event to the page, as the relay does for its subscriptions. */
  function event(eventType, params, extra = {}) {
    send({
      jsonrpc: '2.0',
      id: randomUUID(),
      method: 'signalwire.event',
      params: { event_type: eventType, event_channel: 'e2e', timestamp: Date.now() / 1000, node_id: NODE_ID, params, ...extra },
    })
  }

  /** A verto message from the relay (media, answer, bye, invite) for one call. */
  function verto(method, params) {
    event('webrtc.message', { jsonrpc: '2.0', id: randomUUID(), method, params })
  }

  function callState(call, state) {
    call.state = state
    const now = Date.now() / 1000
    event('call.state', {
      call_id: call.callID,
      node_id: NODE_ID,
      segment_id: call.segment,
      call_state: state,
      direction: call.direction,
      device: { type: 'webrtc', params: {} },
      start_time: now,
      answer_time: state === 'answered' ? now : 0,
      end_time: state === 'ended' ? now : 0,
      room_session_id: call.roomSession,
    })
  }

  function joined(call) {
    const member = { member_id: call.member, call_id: call.callID, node_id: NODE_ID, type: 'member', name: 'e2e', audio_muted: false, video_muted: true }
    event('call.joined', {
      room_session: { id: call.roomSession, room_session_id: call.roomSession, room_id: 'e2e-room', name: 'e2e', members: [member] },
      room_id: 'e2e-room',
      room_session_id: call.roomSession,
      call_id: call.callID,
      member_id: call.member,
      node_id: NODE_ID,
      origin_call_id: call.callID,
      capabilities: ['self', 'member', 'end'],
    })
  }

  function newCall(callID, direction, fields) {
    const call = { callID, direction, state: 'created', segment: randomUUID(), roomSession: `rs-${callID}`, member: `member-${callID}`, ...fields }
    calls.set(callID, call)
    return call
  }

  function reply(message, result) {
    send(rpcResult(message.id, result))
  }

  /** The relay's reply to a webrtc.verto request wraps the verto result. */
  function vertoReply(message, result) {
    const inner = message.params.message
    reply(message, { code: '200', node_id: NODE_ID, result: { jsonrpc: '2.0', id: inner.id, result } })
  }

  // The session of the socket now open (set by its connect).
  let socketSession = null

  function handle(message) {
    const method = methodOf(message)
    if (!method || silenced.has(method)) return
    switch (method) {
      case 'signalwire.connect': {
        // The SDK names the session it had when its protocol carries the session's signature (jti).
        const asked = message.params?.protocol
        const resumed = typeof asked === 'string' && sessions.has(asked)
        const jti = resumed ? sessions.get(asked).jti : randomUUID()
        const protocol = resumed ? asked : `signalwire_${jti}_${randomUUID()}`
        if (!resumed) sessions.set(protocol, { online: false, jti })
        socketSession = protocol
        log.push({ type: 'session', protocol, resumed })
        return reply(message, {
          identity: 'e2e-subscriber@e2e',
          authorization: { jti, project_id: 'e2e-project', fabric_subscriber: { subscriber_id: 'e2e' } },
          protocol,
          ice_servers: [],
        })
      }
      case 'subscriber.online':
      case 'subscriber.offline': {
        const session = sessions.get(socketSession)
        if (session) session.online = method === 'subscriber.online'
        return reply(message, {})
      }
      case 'verto.invite': {
        const params = message.params.message.params
        const dialog = params.dialogParams ?? {}
        const call = newCall(dialog.callID, 'outbound', {
          to: dialog.destination_number,
          userVariables: dialog.userVariables ?? {},
          offer: params.sdp,
        })
        vertoReply(message, { message: 'CALL CREATED', callID: call.callID, sessid: call.callID })
        // The gateway's ringback is early media: the page's negotiation completes here.
        verto('verto.media', { callID: call.callID, sdp: answerFor(call.offer) })
        if (joinOutbound) joined(call)
        return
      }
      case 'verto.answer': {
        const dialog = message.params.message.params.dialogParams ?? {}
        vertoReply(message, { message: 'CALL ANSWERED', callID: dialog.callID })
        const call = calls.get(dialog.callID)
        if (call) {
          joined(call)
          callState(call, 'answered')
        }
        return
      }
      case 'verto.bye': {
        const dialog = message.params.message.params.dialogParams ?? {}
        vertoReply(message, { message: 'CALL ENDED', callID: dialog.callID })
        const call = calls.get(dialog.callID)
        if (call) call.state = 'ended'
        return
      }
      case 'verto.modify':
        return vertoReply(message, { action: message.params.message.params.action, sdp: undefined })
      case 'signalwire.ping':
        return reply(message, { timestamp: Date.now() / 1000 })
      default:
        // subscriber.online/offline, call.mute/unmute and the rest are confirmed plainly.
        return reply(message, {})
    }
  }

  await context.routeWebSocket(
    (url) => url.host === host,
    (ws) => {
      if (refusing) {
        // The relay takes no new connection: the socket closes as soon as it opens.
        refused += 1
        log.push({ type: 'refused' })
        ws.close({ code: 1013, reason: 'relay double refuses connections' })
        notify()
        return
      }
      sockets += 1
      socket = ws
      socketSession = null
      log.push({ type: 'open' })
      notify()
      ws.onMessage((data) => {
        const message = JSON.parse(String(data))
        received.push(message)
        log.push({ type: 'message', method: methodOf(message), message })
        // The request is on record before its answer leaves, so a test never misses it.
        notify()
        handle(message)
        // And again once handled: the relay's own bookkeeping (sessions, registration) moved.
        notify()
      })
      ws.onClose((code, reason) => {
        log.push({ type: 'close' })
        if (socket === ws) socket = null
        // A server answers the page's close, which only then completes (the page hears "close").
        ws.close({ code, reason })
        notify()
      })
    },
  )

  function callOf(callID) {
    const call = calls.get(callID)
    if (!call) throw new Error(`relay double: no call ${callID}`)
    return call
  }

  const relay = {
    host,
    /** Every JSON-RPC message the page sent, oldest first (requests and its answers to events). */
    received,
    /** The socket's life in order: `{ type: 'open' }`, `{ type: 'message', method, message }`, `{ type: 'close' }`. */
    log,
    /** Calls by verto call id: `{ callID, direction, state, to, from, userVariables }`. */
    calls,
    get sockets() {
      return sockets
    },
    get connected() {
      return socket !== null
    },
    /** Requests the page sent with `method` (an RPC method, or a verto method such as "verto.bye"). */
    requests: (method) => received.filter((message) => methodOf(message) === method),
    /** Leaves requests with `method` unanswered (the relay "stays silent"), until `answer(method)`. */
    silence: (method) => silenced.add(method),
    answer: (method) => silenced.delete(method),
    /** Resolves with `check()`'s first truthy value, re-checked on every socket event; rejects after `timeout` ms. */
    until(check, { timeout = 10_000, what = 'the relay double condition' } = {}) {
      return new Promise((resolve, reject) => {
        const run = () => {
          const value = check()
          if (!value) return
          finish()
          resolve(value)
        }
        const timer = setTimeout(() => {
          finish()
          reject(new Error(`relay double: timed out waiting for ${what}`))
        }, timeout)
        const finish = () => {
          clearTimeout(timer)
          waiters.delete(run)
        }
        waiters.add(run)
        run()
      })
    },
    /** The first request with `method` (optionally also matching `where`), waiting for it. */
    waitForRequest(method, { where = () => true, timeout } = {}) {
      return relay.until(() => received.find((m) => methodOf(m) === method && where(m)), { timeout, what: method })
    },
    /** The next outbound call the page places, once its invite reached the relay. */
    waitForCall({ timeout } = {}) {
      const known = new Set(calls.keys())
      return relay.until(() => [...calls.values()].find((c) => c.direction === 'outbound' && !known.has(c.callID)), { timeout, what: 'an outbound call' })
    },
    /** The far end rings (outbound). */
    ring: (callID) => callState(callOf(callID), 'ringing'),
    /** The far end picks up (outbound). */
    pickUp(callID) {
      const call = callOf(callID)
      verto('verto.answer', { callID })
      callState(call, 'answered')
    },
    /** The far end hangs up: the call ends and the relay says bye. */
    hangUp(callID, { cause = 'NORMAL_CLEARING', causeCode = '16' } = {}) {
      const call = callOf(callID)
      callState(call, 'ending')
      callState(call, 'ended')
      verto('verto.bye', { callID, cause, causeCode })
    },
    /** Any call-state event for a call (for states the helpers above do not cover). */
    state: (callID, state) => callState(callOf(callID), state),
    /** An inbound call: the relay invites the page. Returns the call's id. */
    offer({ from = '+13125550177', to = '+13125550100', callID = randomUUID() } = {}) {
      newCall(callID, 'inbound', { from, to })
      verto('verto.invite', {
        callID,
        sdp: inboundOffer(),
        caller_id_name: from,
        caller_id_number: from,
        callee_id_name: to,
        callee_id_number: to,
        display_direction: 'inbound',
      })
      return callID
    },
    /** The caller gives up on an offer before it is answered. */
    withdraw: (callID) => verto('verto.bye', { callID, cause: 'ORIGINATOR_CANCEL', causeCode: '487' }),
    /** Any provider event, for what the helpers do not cover. */
    event,
    /**
     * Drops the page's socket from the relay's side. The relay keeps the session, so the SDK's
     * next socket is taken back into it, calls and registration included, unless `forget`.
     */
    drop({ forget = false } = {}) {
      if (forget) sessions.clear()
      socket?.close({ code: 1006, reason: 'relay double dropped the socket' })
    },
    /** Refuses (`true`) or takes again (`false`) new connections; an open socket stays. */
    refuseConnections(on = true) {
      refusing = on
    },
    /** How many connections the relay refused so far. */
    get refused() {
      return refused
    },
    /** Whether the session of the open socket has its subscriber online (calls can be offered). */
    get registered() {
      return socket !== null && sessions.get(socketSession)?.online === true
    },
  }
  return relay
}
