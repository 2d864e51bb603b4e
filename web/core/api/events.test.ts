import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { API_ORIGIN } from '../config'
import type { ServerEvent } from '../records'
import { tokenStore } from '../storage'
import { subscribeEvents } from './events'
import type { WakeReason } from '../wake'
import { installFakeFetch, jsonResponse, refusedResponse, streamingResponse, type Responder } from './testFetch'

const settle = () => vi.advanceTimersByTimeAsync(0)

beforeEach(() => {
  vi.useFakeTimers()
  tokenStore.set('tok-events', true)
})

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('connecting', () => {
  it('makes no request at all without a token', async () => {
    tokenStore.clear()
    const sent = installFakeFetch(() => jsonResponse({}))
    const unsubscribe = subscribeEvents(vi.fn())
    await vi.advanceTimersByTimeAsync(60_000)
    expect(sent).toEqual([])
    expect(unsubscribe).not.toThrow()
  })

  it('opens the stream with the token as its only header', async () => {
    const stream = streamingResponse()
    const sent = installFakeFetch(() => stream.response)
    const unsubscribe = subscribeEvents(vi.fn())
    await settle()
    expect(sent).toEqual([
      { url: `${API_ORIGIN}/api/events`, method: 'GET', headers: { authorization: 'Bearer tok-events' }, body: undefined },
    ])
    unsubscribe()
  })
})

describe('framing', () => {
  const sms = { type: 'sms.received', id: 1 }
  const contact = { type: 'contact.created', id: 2 }
  const cafe = new TextEncoder().encode('data: {"type":"sms.received","body":"café"}\n\n')
  const splitAt = cafe.indexOf(0xc3) + 1 // inside the two bytes of "é"

  it.each<[string, (string | Uint8Array)[], ServerEvent[][]]>([
    ['two events in one piece', [`data: ${JSON.stringify(sms)}\n\ndata: ${JSON.stringify(contact)}\n\n`], [[sms, contact]]],
    ['an event split over two pieces', ['data: {"type":"sms.rec', 'eived","id":1}\n\n'], [[], [sms]]],
    [
      'a character split over two pieces',
      [cafe.slice(0, splitAt), cafe.slice(splitAt)],
      [[], [{ type: 'sms.received', body: 'café' }]],
    ],
    ['a blank line split over two pieces', [`data: ${JSON.stringify(sms)}\n`, '\n'], [[], [sms]]],
    ['other lines before the data line', [`event: sms\n: note\ndata: ${JSON.stringify(sms)}\n\n`], [[sms]]],
    ['records without a data line', ['event: ping\n\n: keep-alive\n\ndata:{"type":"sms.tight"}\n\n'], [[]]],
    ['two data lines in one record', ['data: {"type":"sms.first"}\ndata: {"type":"sms.second"}\n\n'], [[{ type: 'sms.first' }]]],
    ['a record not yet closed by a blank line', [`data: ${JSON.stringify(sms)}\n`], [[]]],
  ])('delivers %s', async (_case, pieces, deliveredAfterEach) => {
    const stream = streamingResponse()
    installFakeFetch(() => stream.response)
    const handler = vi.fn()
    const unsubscribe = subscribeEvents(handler)
    await settle()
    const delivered: ServerEvent[] = []
    for (const [index, piece] of pieces.entries()) {
      stream.push(piece)
      await settle()
      delivered.push(...deliveredAfterEach[index])
      expect(handler.mock.calls.map(([event]) => event)).toEqual(delivered)
    }
    unsubscribe()
  })

  it.each([
    ['data that is not JSON', () => {}, 'data: {oops\n\n'],
    ['a handler that throws', () => { throw new Error('handler failed') }, 'data: {"type":"sms.x"}\n\n'],
  ])('abandons the connection after %s and reconnects', async (_case, behaviour, firstPiece) => {
    const streams = [streamingResponse(), streamingResponse()]
    const sent = installFakeFetch(() => streams[sent.length - 1].response)
    const received: ServerEvent[] = []
    const unsubscribe = subscribeEvents((event) => {
      received.push(event)
      if (sent.length === 1) behaviour()
    })
    await settle()
    streams[0].push(`${firstPiece}data: {"type":"sms.lost"}\n\n`)
    await settle()
    expect(received.filter((event) => event.type === 'sms.lost')).toEqual([])
    await vi.advanceTimersByTimeAsync(800)
    expect(sent).toHaveLength(2)
    streams[1].push('data: {"type":"sms.after"}\n\n')
    await settle()
    expect(received.at(-1)).toEqual({ type: 'sms.after' })
    unsubscribe()
  })
})

describe('reconnecting', () => {
  const failures: Responder[] = [
    () => Promise.reject(new TypeError('Failed to fetch')),
    () => jsonResponse({ detail: 'Unavailable' }, 503),
    () => jsonResponse({ detail: 'Not authenticated' }, 401),
    () => new Response(null, { status: 200 }),
  ]
  const cleanEnd: Responder = () => new Response('data: {"type":"sms.x"}\n\n', { status: 200 })

  /** Runs the script of answers and returns the waits between consecutive connection attempts. */
  async function waitsFor(script: Responder[]): Promise<number[]> {
    const times: number[] = []
    installFakeFetch((request) => {
      times.push(Date.now())
      return script[times.length - 1](request)
    })
    const handler = vi.fn()
    const unsubscribe = subscribeEvents(handler)
    await settle()
    while (times.length < script.length) await vi.advanceTimersToNextTimerAsync()
    unsubscribe()
    return times.slice(1).map((time, index) => time - times[index])
  }

  it('waits longer after each failure in a row, up to 15 seconds', async () => {
    const script = Array.from({ length: 9 }, (_, index) => failures[index % failures.length])
    expect(await waitsFor(script)).toEqual([800, 1440, 2592, 4665, 8398, 15000, 15000, 15000])
  })

  it('starts the schedule over after a connection succeeds', async () => {
    const [offline, unavailable] = failures
    const script = [offline, unavailable, offline, cleanEnd, offline, unavailable]
    expect(await waitsFor(script)).toEqual([800, 1440, 2592, 800, 1440])
  })

  it('cancels the body of every refused connection it will not read', async () => {
    const refusals = [401, 503, 404].map(refusedResponse)
    let attempt = 0
    const sent = installFakeFetch(() => refusals[attempt++].response)
    const unsubscribe = subscribeEvents(vi.fn())
    await settle()
    await vi.advanceTimersByTimeAsync(800 + 1440)
    unsubscribe()
    expect(sent).toHaveLength(3)
    expect(refusals.map((refusal) => refusal.body.cancelled)).toEqual([true, true, true])
  })

  it('does not reconnect once unsubscribed while a reconnect is waiting', async () => {
    const sent = installFakeFetch(failures[1])
    // Without wake signs, whose sleep check is a timer of its own.
    const unsubscribe = subscribeEvents(vi.fn(), () => () => undefined)
    await settle()
    expect(vi.getTimerCount()).toBe(1)
    unsubscribe()
    await vi.advanceTimersByTimeAsync(60_000)
    expect(sent).toHaveLength(1)
  })

  it('closes an open connection on unsubscribe and delivers nothing more', async () => {
    const stream = streamingResponse()
    const sent = installFakeFetch(() => stream.response)
    const handler = vi.fn()
    const unsubscribe = subscribeEvents(handler)
    await settle()
    unsubscribe()
    await settle()
    expect(() => stream.push('data: {"type":"sms.late"}\n\n')).toThrow()
    await vi.advanceTimersByTimeAsync(60_000)
    expect(handler).not.toHaveBeenCalled()
    expect(sent).toHaveLength(1)
  })
})

describe('waking', () => {
  /** Wake signs the test gives by hand; `stopped` tells whether the subscription let go of them. */
  function handWake() {
    const signs = { tell: (_reason: WakeReason) => {}, stopped: false }
    const source = (listener: (reason: WakeReason) => void) => {
      signs.tell = listener
      return () => void (signs.stopped = true)
    }
    return { signs, source }
  }

  it.each<[WakeReason, number]>([
    ['online', 2],
    ['resume', 2],
    ['sleep', 2],
    ['visible', 2],
    ['offline', 1],
  ])('on "%s", a reconnect waiting out its backoff happens at once (%i attempts)', async (reason, attempts) => {
    const sent = installFakeFetch(() => jsonResponse({ detail: 'Unavailable' }, 503))
    const { signs, source } = handWake()
    const unsubscribe = subscribeEvents(vi.fn(), source)
    await settle()
    // Six failures in a row: the next attempt is 15 s away.
    for (let i = 0; i < 5; i++) await vi.advanceTimersToNextTimerAsync()
    expect(sent).toHaveLength(6)
    signs.tell(reason)
    await settle()
    expect(sent).toHaveLength(5 + attempts)
    unsubscribe()
    expect(signs.stopped).toBe(true)
  })

  it('starts the schedule over after a wake', async () => {
    const times: number[] = []
    installFakeFetch(() => {
      times.push(Date.now())
      return jsonResponse({ detail: 'Unavailable' }, 503)
    })
    const { signs, source } = handWake()
    const unsubscribe = subscribeEvents(vi.fn(), source)
    await settle()
    for (let i = 0; i < 4; i++) await vi.advanceTimersToNextTimerAsync()
    signs.tell('online')
    await settle()
    const woke = times.length
    await vi.advanceTimersToNextTimerAsync()
    await vi.advanceTimersToNextTimerAsync()
    unsubscribe()
    expect(times.slice(woke - 1).map((time, index, all) => (index ? time - all[index - 1] : 0)).slice(1)).toEqual([800, 1440])
  })

  it('replaces an open connection that may be dead, and only the new one reconnects', async () => {
    const streams = [streamingResponse(), streamingResponse()]
    let opened = 0
    const sent = installFakeFetch(() => streams[opened++].response)
    const handler = vi.fn()
    const { signs, source } = handWake()
    const unsubscribe = subscribeEvents(handler, source)
    await settle()
    signs.tell('resume')
    await settle()
    expect(sent).toHaveLength(2)
    // The replaced connection is closed: nothing it would still carry arrives.
    expect(() => streams[0].push('data: {"type":"sms.stale"}\n\n')).toThrow()
    streams[1].push('data: {"type":"sms.fresh"}\n\n')
    await settle()
    expect(handler.mock.calls).toEqual([[{ type: 'sms.fresh' }]])
    // The replaced attempt schedules nothing of its own.
    await vi.advanceTimersByTimeAsync(60_000)
    expect(sent).toHaveLength(2)
    unsubscribe()
  })

  it('ignores wake signs once unsubscribed', async () => {
    const sent = installFakeFetch(() => jsonResponse({}, 503))
    const { signs, source } = handWake()
    const unsubscribe = subscribeEvents(vi.fn(), source)
    await settle()
    unsubscribe()
    signs.tell('online')
    await vi.advanceTimersByTimeAsync(60_000)
    expect(sent).toHaveLength(1)
  })
})
