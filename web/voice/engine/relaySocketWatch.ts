// The SDK closes its socket on disconnect only once no request of it is pending, and a request
// the relay never answers stays pending: its own time limit then makes the SDK reconnect rather
// than close. The watch sees the SDK's socket from outside, so the engine can still end a session
// in bounded time: first by settling the requests the relay left unanswered (the SDK then
// finishes its disconnect as usual), and as a last resort by closing the socket and refusing new ones.

export const ABANDONED_REQUEST = 'The session ended before the relay answered.'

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

  // Called with `new` by the SDK; a constructor function may hand back the object it built.
  function WatchedSocket(url: string | URL, protocols?: string | string[]): WebSocket {
    if (retired) return deadSocket()
    const socket = new Base(url, protocols)
    current = socket
    used = true
    const send = socket.send.bind(socket)
    socket.send = (data) => {
      const id = idOf(data, true)
      if (id !== undefined) unanswered.set(id, JSON.parse(data as string).id)
      send(data)
    }
    socket.addEventListener('message', (event) => {
      const id = idOf(event.data, false)
      if (id !== undefined) unanswered.delete(id)
    })
    socket.addEventListener('close', () => {
      // The SDK drops what was pending on a closed socket itself.
      if (current === socket) {
        current = null
        unanswered.clear()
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
      current?.close()
      current = null
      unanswered.clear()
    },
  }
}
