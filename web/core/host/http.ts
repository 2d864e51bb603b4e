// The page side of the host's HTTP fetch bridge: fetch() semantics over host commands, so that
// requests to the API origin leave from the host rather than the page.
import { invoke } from './core'

const CANCELLED = 'Request cancelled'
// Statuses whose responses never carry a body.
const BODILESS = new Set([101, 103, 204, 205, 304])

interface ResponseHead {
  status: number
  statusText: string
  url: string
  headers: [string, string][]
  rid: number
}

const ignore = () => undefined
const cancelled = () => new Error(CANCELLED)
const asError = (error: unknown) => (error instanceof Error ? error : new Error(String(error)))

export async function hostFetch(url: string, init?: RequestInit): Promise<Response> {
  const { signal: given, ...rest } = init ?? {}
  const signal = given ?? undefined
  if (signal?.aborted) throw cancelled()

  // A Request adds what a browser would (a content type derived from the body) and resolves the
  // URL. Aborting is handled here, against the host, so the signal stays out of it.
  const request = new Request(url, rest)
  const bytes = new Uint8Array(await request.arrayBuffer())
  const rid = await invoke<number>('http_fetch', {
    method: request.method,
    url: request.url,
    headers: [...request.headers],
    body: bytes.length > 0 ? Array.from(bytes) : null,
  }).catch((error: unknown) => {
    throw asError(error)
  })
  const cancelRequest = () => {
    invoke('http_fetch_cancel', { rid }).catch(ignore)
  }
  if (signal?.aborted) {
    cancelRequest()
    throw cancelled()
  }

  signal?.addEventListener('abort', cancelRequest, { once: true })
  let head: ResponseHead
  try {
    head = await invoke<ResponseHead>('http_fetch_send', { rid })
  } catch (error) {
    throw signal?.aborted ? cancelled() : asError(error)
  } finally {
    signal?.removeEventListener('abort', cancelRequest)
  }

  const body = BODILESS.has(head.status) ? null : bodyStream(head.rid, signal)
  return asReported(constructResponse(body, head), head)
}

// The body, pulled from the host one chunk at a time as the reader asks for it. Each chunk's
// last byte is the end flag: 1 ends the body, anything else follows the piece of data before it.
function bodyStream(rid: number, signal: AbortSignal | undefined): ReadableStream<Uint8Array> {
  let settled = false
  let onAbort = ignore
  const finish = (cancelOnHost: boolean) => {
    if (settled) return
    settled = true
    signal?.removeEventListener('abort', onAbort)
    if (cancelOnHost) invoke('http_fetch_cancel_body', { rid }).catch(ignore)
  }
  return new ReadableStream<Uint8Array>(
    {
      start(controller) {
        onAbort = () => {
          if (settled) return
          controller.error(cancelled())
          finish(true)
        }
        if (signal?.aborted) onAbort()
        else signal?.addEventListener('abort', onAbort, { once: true })
      },
      async pull(controller) {
        let chunk: Uint8Array
        try {
          chunk = await invoke<Uint8Array>('http_fetch_read_body', { rid })
        } catch (error) {
          if (settled) return
          controller.error(asError(error))
          finish(true)
          return
        }
        if (settled) return
        if (chunk[chunk.length - 1] === 1) {
          finish(false)
          controller.close()
          return
        }
        if (chunk.length > 1) controller.enqueue(chunk.subarray(0, chunk.length - 1))
      },
      cancel() {
        finish(true)
      },
    },
    { highWaterMark: 0 },
  )
}

function reportedHeaders(head: ResponseHead): Headers {
  const headers = new Headers()
  for (const [name, value] of head.headers) {
    try {
      headers.append(name, value)
    } catch {
      // a header the page's Headers cannot hold is left out rather than failing the response
    }
  }
  return headers
}

function constructResponse(body: ReadableStream<Uint8Array> | null, head: ResponseHead): Response {
  // The constructor only takes statuses 200 to 599 and well-formed status texts; what the host
  // reported is put back on the object afterwards.
  const status = head.status >= 200 && head.status <= 599 ? head.status : 200
  try {
    return new Response(body, { status, headers: reportedHeaders(head) })
  } catch {
    return new Response(body, { status })
  }
}

// Status, status text, final URL and headers exactly as the host reported them, on the response
// and on every copy of it.
function asReported(response: Response, head: ResponseHead): Response {
  const clone = response.clone.bind(response)
  Object.defineProperties(response, {
    status: { value: head.status },
    ok: { value: head.status >= 200 && head.status <= 299 },
    statusText: { value: head.statusText },
    url: { value: head.url },
    headers: { value: reportedHeaders(head) },
    clone: { value: () => asReported(clone(), head) },
  })
  return response
}
