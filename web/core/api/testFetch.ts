import { vi } from 'vitest'

// Test support: a global fetch that records what the client sends and answers from a script.

export interface SentRequest {
  url: string
  method: string
  /** Header names lower-cased, as the Headers object gives them. */
  headers: Record<string, string>
  body: string | undefined
}

export type Responder = (request: SentRequest) => Response | Promise<Response>

export function installFakeFetch(respond: Responder): SentRequest[] {
  const sent: SentRequest[] = []
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: string | URL | Request, init: RequestInit = {}) => {
      const request: SentRequest = {
        url: String(input),
        method: init.method ?? 'GET',
        headers: Object.fromEntries(new Headers(init.headers).entries()),
        body: init.body === undefined || init.body === null ? undefined : String(init.body),
      }
      sent.push(request)
      init.signal?.throwIfAborted()
      return respond(request)
    }),
  )
  return sent
}

export function jsonResponse(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status })
}

/** A streamed 200 response whose body the test feeds piece by piece. */
export function streamingResponse() {
  let controller!: ReadableStreamDefaultController<Uint8Array>
  const body = new ReadableStream<Uint8Array>({ start: (c) => void (controller = c) })
  const encoder = new TextEncoder()
  return {
    response: new Response(body, { status: 200 }),
    push: (piece: string | Uint8Array) => controller.enqueue(typeof piece === 'string' ? encoder.encode(piece) : piece),
    end: () => controller.close(),
  }
}

/** A refused answer whose body records whether the client cancelled it (a body left unread
 *  and uncancelled stays open in the desktop host's fetch bridge). */
export function refusedResponse(status: number) {
  const body = { cancelled: false }
  const stream = new ReadableStream<Uint8Array>({
    start: (controller) => controller.enqueue(new TextEncoder().encode('{"detail":"Refused"}')),
    cancel: () => void (body.cancelled = true),
  })
  return { response: new Response(stream, { status }), body }
}
