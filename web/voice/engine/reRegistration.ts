// Calling stays registered all day. When the registration is gone (the relay lost the session,
// the network or the machine was away) the engine registers anew with a fresh token: after a
// short wait that grows with each failure in a row, at once when the network returns or the
// machine wakes, and not at all once a failure is one that trying again cannot mend.

/** The waits before the first tries after a loss; every further try waits the last step. */
export const RETRY_DELAYS_MS: readonly number[] = [1_000, 2_000, 5_000, 15_000, 30_000, 60_000]

/** How long to wait before try number `tries + 1`, `tries` having failed in a row. */
export function retryDelay(tries: number): number {
  return RETRY_DELAYS_MS[Math.min(Math.max(0, tries), RETRY_DELAYS_MS.length - 1)]
}

/** Names of browser errors that say the microphone is gone or refused for good. */
const MICROPHONE_GONE = new Set(['NotFoundError', 'NotAllowedError', 'SecurityError', 'OverconstrainedError', 'NotReadableError'])

/** Marks a failure that no later try can mend (this window cannot call). */
export class LastingFailure extends Error {}

/**
 * Whether a failed registration is one that trying again cannot mend: the service refused the
 * voice token (a refusal of the request itself, not a failure of the service or the network),
 * or the microphone is gone or refused.
 */
export function isLastingFailure(error: unknown): boolean {
  if (error instanceof LastingFailure) return true
  if (!error || typeof error !== 'object') return false
  const { status, name } = error as { status?: unknown; name?: unknown }
  if (typeof status === 'number') return status >= 400 && status < 500 && status !== 408 && status !== 429
  return typeof name === 'string' && MICROPHONE_GONE.has(name)
}

/** A message of a failed try, without the advice to tap "Enable calling" that the SDK limits give. */
export function failureText(message: string): string {
  return message.replace(/\s*Tap Enable calling to retry\.?$/, '').replace(/\.$/, '') || 'Calling is unavailable'
}

export const retryingMessage = (message: string) => `Calling is not connected: ${failureText(message)}. Trying again automatically.`
export const stoppedMessage = (message: string) => `Calling stopped: ${failureText(message)}. Tap Enable calling to try again.`
export const CALL_LOST_MESSAGE = 'The call was lost when the connection to calling dropped.'

export type TryOutcome = 'registered' | 'retry' | 'stop'

export interface ReRegistrationOptions {
  /** One try; resolves with what came of it. Never called while another is running. */
  tryOnce(): Promise<TryOutcome>
  /** Whether the browser says it is online; no tries are made while it is not. */
  isOnline(): boolean
}

export interface ReRegistration {
  /** The registration is gone: tries start after the first wait, unless they already run. */
  lost(): void
  /** Try now (the network returned, the machine woke), when a try is due or waiting. */
  now(): void
  /** Whether tries are going on (waiting or running). */
  readonly active: boolean
  /** Stops every try to come; a try running now is ignored when it ends. */
  stop(): void
}

/** The schedule of tries after a loss; one try at a time, one timer at most. */
export function createReRegistration({ tryOnce, isOnline }: ReRegistrationOptions): ReRegistration {
  let active = false
  let running = false
  let failures = 0
  let timer: ReturnType<typeof setTimeout> | undefined
  // Advanced by stop, so that a try that outlives it changes nothing.
  let round = 0

  function clearTimer() {
    clearTimeout(timer)
    timer = undefined
  }

  function schedule() {
    clearTimer()
    timer = setTimeout(() => {
      timer = undefined
      run()
    }, retryDelay(failures))
  }

  function run() {
    if (!active || running) return
    // Offline: nothing could succeed; the browser's "online" brings the next try.
    if (!isOnline()) return
    clearTimer()
    running = true
    const myRound = round
    tryOnce()
      .catch((): TryOutcome => 'retry')
      .then((outcome) => {
        running = false
        if (myRound !== round || !active) return
        if (outcome === 'registered' || outcome === 'stop') {
          active = false
          failures = 0
          return
        }
        failures += 1
        schedule()
      })
  }

  return {
    lost() {
      if (active) return
      active = true
      failures = 0
      schedule()
    },
    now() {
      if (active) run()
    },
    get active() {
      return active
    },
    stop() {
      round += 1
      active = false
      running = false
      failures = 0
      clearTimer()
    },
  }
}
