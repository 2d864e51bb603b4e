import { describe, expect, it, vi } from 'vitest'
import { ABANDONED_REQUEST, createRelaySocketWatch } from './relaySocketWatch'

// A socket as far as the watch sees one: sends are recorded, the relay's messages are events.
class FakeSocket extends EventTarget {
  static made: FakeSocket[] = []
  readyState = 1
  sent: string[] = []
  close = vi.fn(() => {
    this.readyState = 3
    this.dispatchEvent(new Event('close'))
  })
  constructor(readonly url: string) {
    super()
    FakeSocket.made.push(this)
  }
  send(data: string) {
    this.sent.push(data)
  }
  fromRelay(message: object) {
    this.dispatchEvent(new MessageEvent('message', { data: JSON.stringify(message) }))
  }
}

function watched() {
  FakeSocket.made = []
  const watch = createRelaySocketWatch(FakeSocket as unknown as typeof WebSocket)
  const socket = new watch.Socket('wss://relay.example') as unknown as FakeSocket
  const replies: unknown[] = []
  socket.addEventListener('message', (event) => replies.push(JSON.parse((event as MessageEvent<string>).data)))
  return { watch, socket, replies }
}

describe('the relay socket watch', () => {
  it('counts the requests the relay has not answered, and gives them up with an error reply', () => {
    const { watch, socket, replies } = watched()
    expect(watch.used).toBe(true)
    socket.send(JSON.stringify({ jsonrpc: '2.0', id: 'a', method: 'webrtc.verto', params: {} }))
    socket.send(JSON.stringify({ jsonrpc: '2.0', id: 7, method: 'subscriber.offline', params: {} }))
    socket.send(JSON.stringify({ jsonrpc: '2.0', id: 'ping-1', result: {} }))
    socket.send('not json')
    expect(watch.unanswered).toBe(2)
    socket.fromRelay({ jsonrpc: '2.0', id: 'a', result: {} })
    expect(watch.unanswered).toBe(1)
    watch.abandonUnanswered()
    expect(watch.unanswered).toBe(0)
    expect(replies.at(-1)).toEqual({ jsonrpc: '2.0', id: 7, error: { code: -32000, message: ABANDONED_REQUEST } })
    expect(socket.sent).toHaveLength(4)
  })

  it('forgets what was pending when the socket closes', () => {
    const { watch, socket } = watched()
    socket.send(JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'subscriber.online', params: {} }))
    socket.close()
    expect(watch.unanswered).toBe(0)
  })

  it('closes the socket and hands out only sockets that never open afterwards', () => {
    const { watch, socket } = watched()
    watch.close()
    expect(socket.close).toHaveBeenCalledTimes(1)
    const later = new watch.Socket('wss://relay.example')
    expect(FakeSocket.made).toHaveLength(1)
    expect(later.readyState).toBe(WebSocket.CONNECTING)
    expect(() => later.send('{}')).not.toThrow()
  })

  describe('session signals', () => {
    const connect = (socket: FakeSocket, id: string) => socket.send(JSON.stringify({ jsonrpc: '2.0', id, method: 'signalwire.connect', params: {} }))
    const accepted = (socket: FakeSocket, id: string, protocol: string) => socket.fromRelay({ jsonrpc: '2.0', id, result: { protocol } })

    /** A session that connected once as "p1", then lost its socket and connected again. */
    function reconnected(second: (socket: FakeSocket) => void) {
      const { watch, socket } = watched()
      const signals: string[] = []
      connect(socket, 'c1')
      accepted(socket, 'c1', 'p1')
      watch.onSignal((signal) => signals.push(signal))
      socket.close()
      const next = new watch.Socket('wss://relay.example') as unknown as FakeSocket
      second(next)
      return signals
    }

    it.each<[string, (socket: FakeSocket) => void, string[]]>([
      ['the relay takes the session back', (s) => (connect(s, 'c2'), accepted(s, 'c2', 'p1')), ['reconnecting', 'resumed']],
      ['the relay starts a new session', (s) => (connect(s, 'c2'), accepted(s, 'c2', 'p2')), ['reconnecting', 'restarted']],
      ['the relay refuses the credentials', (s) => (connect(s, 'c2'), s.fromRelay({ jsonrpc: '2.0', id: 'c2', error: { code: -32002, message: 'Unauthorized' } })), ['reconnecting', 'refused']],
      ['the relay closes the new socket at once', (s) => s.close(), ['reconnecting', 'reconnecting']],
      ['a reply to another request', (s) => (s.send(JSON.stringify({ jsonrpc: '2.0', id: 'x', method: 'subscriber.online' })), accepted(s, 'x', 'p9')), ['reconnecting']],
    ])('%s', (_, second, expected) => {
      expect(reconnected(second)).toEqual(expected)
    })

    it('reports nothing for a socket it closed itself, nor once reporting stopped', () => {
      const { watch, socket } = watched()
      const signals: string[] = []
      watch.onSignal((signal) => signals.push(signal))
      watch.close()
      const other = watched()
      other.watch.onSignal((signal) => signals.push(signal))
      other.watch.onSignal(null)
      other.socket.close()
      expect(signals).toEqual([])
      expect(socket.close).toHaveBeenCalled()
    })

    it('tells when the SDK holds a socket again', async () => {
      const { watch, socket } = watched()
      await watch.whenSocket()
      socket.close()
      let held = false
      const waiting = watch.whenSocket().then(() => (held = true))
      await Promise.resolve()
      expect(held).toBe(false)
      new watch.Socket('wss://relay.example')
      await waiting
      expect(held).toBe(true)
    })
  })
})
