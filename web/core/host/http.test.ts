import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import type { HostBridge } from './core'
import { hostFetch } from './http'

interface Call {
  command: string
  args: Record<string, unknown>
}

interface Deferred<T> {
  promise: Promise<T>
  resolve: (value: T) => void
  reject: (reason: unknown) => void
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

const head = (status: number, extra: Partial<{ statusText: string; url: string; headers: [string, string][] }> = {}) => ({
  status,
  statusText: extra.statusText ?? 'Status',
  url: extra.url ?? 'https://api.orvane.example/api/x',
  headers: extra.headers ?? [],
  rid: 7,
})

const piece = (text: string) => new Uint8Array([...new TextEncoder().encode(text), 0])
const END = new Uint8Array([1])

// A host that answers each command from a script the test sets up; commands it has no answer
// for yet wait until the test gives one.
class FakeHost {
  calls: Call[] = []
  created = deferred<number>()
  sent = deferred<unknown>()
  chunks: Deferred<Uint8Array>[] = []
  private read = 0

  bridge: HostBridge = {
    invoke: (command, args) => {
      this.calls.push({ command, args })
      switch (command) {
        case 'http_fetch':
          return this.created.promise
        case 'http_fetch_send':
          return this.sent.promise
        case 'http_fetch_read_body':
          return this.chunk(this.read++).promise
        default:
          return Promise.resolve(null)
      }
    },
    callback: () => 0,
    dropCallback: () => undefined,
  }

  chunk(index: number): Deferred<Uint8Array> {
    while (this.chunks.length <= index) this.chunks.push(deferred<Uint8Array>())
    return this.chunks[index]
  }

  // Answers creation and sending at once, and the body reads with these chunks.
  respond(status: number, chunks: Uint8Array[] = [], extra: Parameters<typeof head>[1] = {}) {
    this.created.resolve(7)
    this.sent.resolve(head(status, extra))
    chunks.forEach((chunk, i) => this.chunk(i).resolve(chunk))
  }

  commands() {
    return this.calls.map((call) => call.command)
  }
}

let host: FakeHost
const tick = () => new Promise((resolve) => setTimeout(resolve, 0))

beforeEach(() => {
  host = new FakeHost()
  ;(globalThis as Record<string, unknown>).__ORVANE_IPC__ = host.bridge
})

afterEach(() => {
  delete (globalThis as Record<string, unknown>).__ORVANE_IPC__
})

describe('hostFetch', () => {
  it('hands the host the method, URL, headers the browser would add, and the body bytes', async () => {
    host.respond(200, [END])
    await hostFetch('https://api.orvane.example/api/messages', {
      method: 'POST',
      headers: { Authorization: 'Bearer t0k' },
      body: 'hi',
    })
    expect(host.calls[0]).toEqual({
      command: 'http_fetch',
      args: {
        method: 'POST',
        url: 'https://api.orvane.example/api/messages',
        headers: [
          ['authorization', 'Bearer t0k'],
          ['content-type', 'text/plain;charset=UTF-8'],
        ],
        body: [104, 105],
      },
    })
    expect(host.calls[1]).toEqual({ command: 'http_fetch_send', args: { rid: 7 } })
  })

  it('sends no body for an empty one', async () => {
    host.respond(200, [END])
    await hostFetch('https://api.orvane.example/api/numbers/mine')
    expect(host.calls[0].args).toMatchObject({ method: 'GET', body: null, headers: [] })
  })

  it('reports status, status text, final URL and headers exactly as the host did, also on copies', async () => {
    host.respond(201, [END], {
      statusText: 'Made It',
      url: 'https://api.orvane.example/api/final',
      headers: [
        ['X-Trace', 'a'],
        ['set-cookie', 'k=v'],
        ['Content-Type', 'application/json'],
      ],
    })
    const response = await hostFetch('https://api.orvane.example/api/start')
    for (const copy of [response, response.clone(), response.clone().clone()]) {
      expect(copy.status).toBe(201)
      expect(copy.ok).toBe(true)
      expect(copy.statusText).toBe('Made It')
      expect(copy.url).toBe('https://api.orvane.example/api/final')
      expect([...copy.headers]).toEqual([
        ['content-type', 'application/json'],
        ['set-cookie', 'k=v'],
        ['x-trace', 'a'],
      ])
    }
  })

  it('reads the body chunk by chunk on demand, the last byte of each being the end flag', async () => {
    host.respond(200)
    const response = await hostFetch('https://api.orvane.example/api/events')
    const reader = response.body!.getReader()
    await tick()
    expect(host.commands().filter((c) => c === 'http_fetch_read_body')).toHaveLength(0)

    const first = reader.read()
    host.chunk(0).resolve(piece('data: 1\n\n'))
    expect(new TextDecoder().decode((await first).value)).toBe('data: 1\n\n')
    host.chunk(1).resolve(piece('data: 2'))
    host.chunk(2).resolve(new Uint8Array([10, 2]))  // a flag other than 1 still means "more"
    host.chunk(3).resolve(END)
    expect(new TextDecoder().decode((await reader.read()).value)).toBe('data: 2')
    expect((await reader.read()).value).toEqual(new Uint8Array([10]))
    expect(await reader.read()).toEqual({ done: true, value: undefined })
    expect(host.commands()).not.toContain('http_fetch_cancel_body')
  })

  it.each([101, 103, 204, 205, 304])('gives a %i response no body and never reads one', async (status) => {
    host.respond(status)
    const response = await hostFetch('https://api.orvane.example/api/x', { method: 'DELETE' })
    expect(response.status).toBe(status)
    expect(response.ok).toBe(status >= 200 && status <= 299)
    expect(response.body).toBeNull()
    expect(await response.text()).toBe('')
    expect(host.commands()).toEqual(['http_fetch', 'http_fetch_send'])
  })

  it('rejects with "Request cancelled" without reaching the host when already aborted', async () => {
    const controller = new AbortController()
    controller.abort()
    await expect(hostFetch('https://api.orvane.example/api/x', { signal: controller.signal })).rejects.toThrow(
      new Error('Request cancelled'),
    )
    expect(host.calls).toEqual([])
  })

  it('cancels the host request when aborted while the request was being created', async () => {
    const controller = new AbortController()
    const pending = hostFetch('https://api.orvane.example/api/x', { signal: controller.signal })
    await tick()
    controller.abort()
    host.created.resolve(7)
    await expect(pending).rejects.toThrow('Request cancelled')
    expect(host.calls.slice(1)).toEqual([{ command: 'http_fetch_cancel', args: { rid: 7 } }])
  })

  it('cancels the host request when aborted while waiting for the response', async () => {
    const controller = new AbortController()
    host.created.resolve(7)
    const pending = hostFetch('https://api.orvane.example/api/x', { signal: controller.signal })
    await tick()
    controller.abort()
    expect(host.calls.at(-1)).toEqual({ command: 'http_fetch_cancel', args: { rid: 7 } })
    host.sent.reject('Request cancelled')
    await expect(pending).rejects.toThrow(new Error('Request cancelled'))
  })

  it('errors the body with "Request cancelled" and cancels it on the host when aborted while reading', async () => {
    const controller = new AbortController()
    host.respond(200)
    const response = await hostFetch('https://api.orvane.example/api/events', { signal: controller.signal })
    const reading = response.body!.getReader().read()
    await tick()
    controller.abort()
    await expect(reading).rejects.toThrow(new Error('Request cancelled'))
    expect(host.calls.at(-1)).toEqual({ command: 'http_fetch_cancel_body', args: { rid: 7 } })
  })

  it('errors the body with the host text and cancels it when a chunk cannot be read', async () => {
    host.respond(200)
    host.chunk(0).reject('Connection reset by peer')
    const response = await hostFetch('https://api.orvane.example/api/events')
    await expect(response.text()).rejects.toThrow('Connection reset by peer')
    expect(host.calls.at(-1)).toEqual({ command: 'http_fetch_cancel_body', args: { rid: 7 } })
  })

  it('cancels the body on the host when the reader cancels the stream', async () => {
    host.respond(200, [piece('a')])
    const response = await hostFetch('https://api.orvane.example/api/events')
    const reader = response.body!.getReader()
    await reader.read()
    await reader.cancel()
    expect(host.calls.at(-1)).toEqual({ command: 'http_fetch_cancel_body', args: { rid: 7 } })
  })

  it('rejects with the host text as an Error when the host refuses the request', async () => {
    host.created.reject('invalid argument url of command http_fetch: not allowed by the fetch scope')
    await expect(hostFetch('https://evil.example/')).rejects.toThrow(
      new Error('invalid argument url of command http_fetch: not allowed by the fetch scope'),
    )
    expect(host.commands()).toEqual(['http_fetch'])
  })
})
