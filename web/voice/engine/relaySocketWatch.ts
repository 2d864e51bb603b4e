// The SDK closes its socket on disconnect only once no request of it is pending, and a request
// the relay never answers stays pending: its own time limit then makes the SDK reconnect rather
// than close. The watch sees the SDK's socket from outside, so the engine can still end a session
// in bounded time: first by settling the requests the relay left unanswered (the SDK then
// finishes its disconnect as usual), and as a last resort by closing the socket and refusing new ones.

export const ABANDONED_REQUEST = 'The session ended before the relay answered.'

import type { SessionSignal } from './sdk'

export interface RelaySocketWatch {
  /** The WebSocket constructor for the SDK's session: every socket it opens is watched. */
  readonly Socket: typeof WebSocket
  /** Whether the SDK opened a socket through this watch. */
  readonly used: boolean
  /** How many requests the relay has not answered yet. */
  readonly unanswered: number
  /** Answers every unanswered request with an error, as the relay would. */
  abandonUnanswered(): void
  /** Closes the socket and makes any later one a socket that never opens. */
  close(): void
  /** Reports the session's signals to `listener` (one listener; null stops reporting). */
  onSignal(listener: ((signal: SessionSignal) => void) | null): void
  /** Resolves once the SDK holds a socket (open, opening, or one that never opens). */
  whenSocket(): Promise<void>
}

function parsed(data: unknown): Record<string, unknown> | null {
  if (typeof data !== 'string') return null
  try {
    const message: unknown = JSON.parse(data)
    return message && typeof message === 'object' ? (message as Record<string, unknown>) : null
  } catch {
    return null
  }
}

function idOf(data: unknown, request: boolean): string | undefined {
  if (typeof data !== 'string') return undefined
  try {
    const message: unknown = JSON.parse(data)
    if (!message || typeof message !== 'object') return undefined
    const { id, method } = message as { id?: unknown; method?: unknown }
    if (typeof id !== 'string' && typeof id !== 'number') return undefined
    // A request names a method; a reply (the SDK's to the relay's pings and events, or the relay's) does not.
    return (typeof method === 'string') === request ? String(id) : undefined
  } catch {
    return undefined
  }
}

/** A socket that never opens, sends or closes: what a retired session reconnects to. */
function deadSocket(): WebSocket {
  return Object.assign(new EventTarget(), {
    readyState: WebSocket.CONNECTING,
    send: () => undefined,
    close: () => undefined,
  }) as unknown as WebSocket
}

export function createRelaySocketWatch(Base: typeof WebSocket = WebSocket): RelaySocketWatch {
  let current: WebSocket | null = null
  let retired = false
  let used = false
  const unanswered = new Map<string, unknown>()
  // The ids of the SDK's connect requests, and the session the relay last gave it.
  const connects = new Set<string>()
  let protocol: string | null = null
  let listener: ((signal: SessionSignal) => void) | null = null
  let socketWaiters: (() => void)[] = []
  // Whether the SDK holds a socket now: between a close and its next attempt it holds none.
  let held = false
  const report = (signal: SessionSignal) => listener?.(signal)
  const socketArrived = () => {
    held = true
    const waiters = socketWaiters
    socketWaiters = []
    for (const resolve of waiters) resolve()
  }

  function connectReply(message: Record<string, unknown>) {
    const id = message.id
    if ((typeof id !== 'string' && typeof id !== 'number') || !connects.delete(String(id))) return
    if (message.error) return report('refused')
    const result = message.result as { protocol?: unknown } | undefined
    const given = typeof result?.protocol === 'string' ? result.protocol : null
    const known = protocol
    protocol = given
    if (known !== null) report(given === known ? 'resumed' : 'restarted')
  }

  // Called with `new` by the SDK; a constructor function may hand back the object it built.
  function WatchedSocket(url: string | URL, protocols?: string | string[]): WebSocket {
    if (retired) {
      socketArrived()
      return deadSocket()
    }
    const socket = new Base(url, protocols)
    current = socket
    used = true
    socketArrived()
    const send = socket.send.bind(socket)
    socket.send = (data) => {
      const id = idOf(data, true)
      if (id !== undefined) {
        unanswered.set(id, JSON.parse(data as string).id)
        if (parsed(data)?.method === 'signalwire.connect') connects.add(id)
      }
      send(data)
    }
    socket.addEventListener('message', (event) => {
      const id = idOf(event.data, false)
      if (id === undefined) return
      unanswered.delete(id)
      const message = parsed(event.data)
      if (message) connectReply(message)
    })
    socket.addEventListener('close', () => {
      // The SDK drops what was pending on a closed socket itself.
      if (current === socket) {
        current = null
        held = false
        unanswered.clear()
        connects.clear()
        if (!retired) report('reconnecting')
      }
    })
    return socket
  }
  Object.assign(WatchedSocket, { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 })

  return {
    Socket: WatchedSocket as unknown as typeof WebSocket,
    get used() {
      return used
    },
    get unanswered() {
      return unanswered.size
    },
    abandonUnanswered() {
      const socket = current
      if (!socket) return
      for (const id of [...unanswered.values()]) {
        const reply = { jsonrpc: '2.0', id, error: { code: -32000, message: ABANDONED_REQUEST } }
        socket.dispatchEvent(new MessageEvent('message', { data: JSON.stringify(reply) }))
      }
      unanswered.clear()
    },
    close() {
      retired = true
      const socket = current
      current = null
      if (socket) held = false
      socket?.close()
      unanswered.clear()
    },
    onSignal(given) {
      listener = given
    },
    whenSocket() {
      if (held) return Promise.resolve()
      return new Promise((resolve) => socketWaiters.push(resolve))
    },
  }
}
