import { API_ORIGIN } from '../config'
import type { ServerEvent } from '../records'
import { tokenStore } from '../storage'
import { createEventFramer } from './eventFramer'
import { bearer, discardBody, isSuccess } from './request'
import { transport } from './transport'
import { onWake, type WakeReason } from '../wake'

export const FIRST_RECONNECT_DELAY = 800
export const RECONNECT_FACTOR = 1.8
export const MAX_RECONNECT_DELAY = 15_000

type Handler = (event: ServerEvent) => void

/**
 * Follows the server's event stream for as long as the subscription lasts. Failures never reach
 * the page or the handler: a broken or refused connection is retried, waiting longer after each
 * failure in a row, and the schedule starts over once a connection succeeds.
 */
export function subscribeEvents(handler: Handler, wakeSigns: typeof onWake = onWake): () => void {
  // The stream keeps the token it started with; a new token takes effect at the next subscription.
  const token = tokenStore.get()
  if (!token) return () => {}
  const authorization = bearer(token)

  const abort = new AbortController()
  // Each connection has its own abort as well, so a wake can replace one that may be dead.
  let attempt = new AbortController()
  let delay = FIRST_RECONNECT_DELAY
  let timer: ReturnType<typeof setTimeout> | undefined

  async function follow(signal: AbortSignal): Promise<void> {
    const response = await transport(`${API_ORIGIN}/api/events`, {
      method: 'GET',
      headers: { Authorization: authorization },
      signal,
    })
    if (!isSuccess(response.status) || !response.body) {
      discardBody(response)
      throw new Error('Event stream unavailable')
    }
    delay = FIRST_RECONNECT_DELAY

    const reader = response.body.getReader()
    // Leaving the subscription closes the connection at once rather than at its next event.
    const close = () => void reader.cancel().catch(() => {})
    signal.addEventListener('abort', close, { once: true })
    if (signal.aborted) close()
    // A record cut off by a lost connection is dropped with it, never glued to the next one.
    const framer = createEventFramer()
    try {
      for (;;) {
        const { value, done } = await reader.read()
        if (done || signal.aborted) break
        for (const data of framer.push(value)) handler(JSON.parse(data) as ServerEvent)
      }
    } finally {
      signal.removeEventListener('abort', close)
      close()
    }
  }

  async function connect(): Promise<void> {
    timer = undefined
    const own = new AbortController()
    attempt = own
    const leave = () => own.abort()
    abort.signal.addEventListener('abort', leave, { once: true })
    try {
      await follow(own.signal)
    } catch {
      // Bad data, a throwing handler or a lost connection only end this attempt.
    } finally {
      abort.signal.removeEventListener('abort', leave)
    }
    // Replaced by a wake (which connected anew) or left: no reconnect from here.
    if (abort.signal.aborted || attempt !== own) return
    // Timers count whole milliseconds; the schedule itself keeps its fractions.
    timer = setTimeout(() => void connect(), Math.floor(delay))
    delay = Math.min(delay * RECONNECT_FACTOR, MAX_RECONNECT_DELAY)
  }

  // After the network returns, the machine wakes or the page shows again after a long time, the
  // open connection may be dead and a scheduled one far off: connect anew at once.
  const stopWake = wakeSigns((reason: WakeReason) => {
    if (reason === 'offline' || abort.signal.aborted) return
    if (timer !== undefined) clearTimeout(timer)
    timer = undefined
    attempt.abort()
    delay = FIRST_RECONNECT_DELAY
    void connect()
  })

  void connect()
  return () => {
    stopWake()
    abort.abort()
    if (timer !== undefined) clearTimeout(timer)
    timer = undefined
  }
}
