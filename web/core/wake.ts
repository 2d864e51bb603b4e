import { isInsideHost } from './host/detect'

// Signs that the page's connections may have died while nothing was watching: the network came
// back, the machine woke from sleep, or the page comes back to view after a long time hidden.
// Long-lived connections (the event stream, calling) listen to reconnect at once instead of
// waiting out a backoff that was scheduled before the gap.

export type WakeReason =
  /** The browser went offline. */
  | 'offline'
  /** The browser is online again. */
  | 'online'
  /** The desktop host says the machine woke up. */
  | 'resume'
  /** A periodic check found the wall clock far ahead of its timer: the machine slept. */
  | 'sleep'
  /** The page is shown again after being hidden for a long time. */
  | 'visible'

/** The period of the sleep check: one cheap timer per page, however many listen. */
export const SLEEP_CHECK_MS = 10_000
/**
 * How far past the last check the clock must be to count as sleep. A hidden page's timers may be
 * held back to about once a minute, so a minute and a half is the least that cannot be that.
 */
export const SLEEP_GAP_MS = 90_000
/** How long a page must have been hidden for its return to count. */
export const LONG_HIDDEN_MS = 60_000
/** The host's event after the machine wakes. */
export const HOST_RESUME_EVENT = 'system-resume'

export interface WakeSources {
  now(): number
  target: Pick<EventTarget, 'addEventListener' | 'removeEventListener'> | null
  document: (Pick<EventTarget, 'addEventListener' | 'removeEventListener'> & { visibilityState: string }) | null
  /** Listens to the host's resume event; resolves with the function that stops. Null outside the host. */
  listenHostResume: ((handler: () => void) => Promise<() => void>) | null
}

// One clock for the page's sources, so that every listener of the page shares one sleep check.
const pageNow = () => Date.now()

function pageSources(): WakeSources {
  const inPage = typeof window !== 'undefined'
  return {
    now: pageNow,
    target: inPage ? window : null,
    document: typeof document === 'undefined' ? null : document,
    listenHostResume: isInsideHost()
      ? async (handler) => {
          const { listen } = await import('./host/event')
          return listen(HOST_RESUME_EVENT, () => handler())
        }
      : null,
  }
}

type Listener = (reason: WakeReason) => void

interface SleepCheck {
  timer: ReturnType<typeof setInterval> | undefined
  lastTick: number
  heard: Set<() => void>
}

// The running sleep checks by clock: the event stream and calling each listen all day, and
// one timer waking the page tells them both.
const sleepChecks = new Map<() => number, SleepCheck>()

/** Calls `onSleep` whenever the clock is found far ahead of the check's timer; answers the stop. */
function watchSleep(now: () => number, onSleep: () => void): () => void {
  let check = sleepChecks.get(now)
  if (!check) {
    const started: SleepCheck = { timer: undefined, lastTick: now(), heard: new Set() }
    started.timer = setInterval(() => {
      const at = now()
      const gap = at - started.lastTick
      started.lastTick = at
      if (gap >= SLEEP_GAP_MS) for (const heard of [...started.heard]) heard()
    }, SLEEP_CHECK_MS)
    sleepChecks.set(now, started)
    check = started
  }
  const own = check
  const heard = () => onSleep()
  own.heard.add(heard)
  return () => {
    own.heard.delete(heard)
    if (own.heard.size > 0) return
    clearInterval(own.timer)
    if (sleepChecks.get(now) === own) sleepChecks.delete(now)
  }
}

/** Tells `listener` about every wake sign until the returned function is called. */
export function onWake(listener: Listener, sources: WakeSources = pageSources()): () => void {
  const { now, target, document: doc } = sources
  let stopped = false
  const tell = (reason: WakeReason) => {
    if (!stopped) listener(reason)
  }

  const stopSleepCheck = watchSleep(now, () => tell('sleep'))

  const onOffline = () => tell('offline')
  const onOnline = () => tell('online')
  target?.addEventListener('offline', onOffline)
  target?.addEventListener('online', onOnline)

  let hiddenAt: number | null = doc?.visibilityState === 'hidden' ? now() : null
  const onVisibility = () => {
    if (!doc) return
    if (doc.visibilityState === 'hidden') {
      hiddenAt ??= now()
      return
    }
    const since = hiddenAt
    hiddenAt = null
    if (since !== null && now() - since >= LONG_HIDDEN_MS) tell('visible')
  }
  doc?.addEventListener('visibilitychange', onVisibility)

  let stopHost: (() => void) | undefined
  sources.listenHostResume?.(() => tell('resume')).then(
    (stop) => (stopped ? stop() : (stopHost = stop)),
    () => undefined,
  )

  return () => {
    stopped = true
    stopSleepCheck()
    target?.removeEventListener('offline', onOffline)
    target?.removeEventListener('online', onOnline)
    doc?.removeEventListener('visibilitychange', onVisibility)
    stopHost?.()
  }
}
