import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '../../core/api/request'
import {
  CALL_LOST_MESSAGE,
  LastingFailure,
  createReRegistration,
  failureText,
  isLastingFailure,
  retryDelay,
  retryingMessage,
  stoppedMessage,
  type TryOutcome,
} from './reRegistration'
import { LOST_CALL_SHOWN_MS, RESUME_WINDOW_MS } from './registrationKeeper'
import { engineWithFakeSdk } from './testing/fakeSdk'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

const settle = () => vi.advanceTimersByTimeAsync(0)

describe('the schedule of tries', () => {
  it.each([
    [0, 1_000],
    [1, 2_000],
    [2, 5_000],
    [3, 15_000],
    [4, 30_000],
    [5, 60_000],
    [6, 60_000],
    [40, 60_000],
  ])('after %i failures in a row the next try waits %i ms', (tries, wait) => {
    expect(retryDelay(tries)).toBe(wait)
  })

  /** Runs the schedule with tries that answer `script` in turn; returns when each try began. */
  async function triesOf(script: TryOutcome[], { online = (): boolean => true, until = 10 * 60_000 } = {}) {
    const started: number[] = []
    const begin = Date.now()
    const retries = createReRegistration({
      tryOnce: async () => {
        started.push(Date.now() - begin)
        return script[started.length - 1] ?? 'retry'
      },
      isOnline: online,
    })
    retries.lost()
    await vi.advanceTimersByTimeAsync(until)
    return { started, retries }
  }

  it('waits 1, 2, 5, 15 and 30 seconds, then a minute between tries', async () => {
    const { started, retries } = await triesOf([], { until: 5 * 60_000 })
    expect(started).toEqual([1_000, 3_000, 8_000, 23_000, 53_000, 113_000, 173_000, 233_000, 293_000])
    expect(retries.active).toBe(true)
  })

  it.each<[string, TryOutcome[], number[]]>([
    ['stops once a try registers', ['retry', 'registered'], [1_000, 3_000]],
    ['stops on a failure no try can mend', ['retry', 'retry', 'stop'], [1_000, 3_000, 8_000]],
  ])('%s', async (_, script, expected) => {
    const { started, retries } = await triesOf(script)
    expect(started).toEqual(expected)
    expect(retries.active).toBe(false)
  })

  it('makes no try while offline, and tries at once when told', async () => {
    let online = false
    const { started, retries } = await triesOf([], { online: () => online, until: 5 * 60_000 })
    expect(started).toEqual([])
    online = true
    retries.now()
    await settle()
    expect(started).toEqual([5 * 60_000])
    retries.stop()
  })

  it('tries at once when told while waiting, and never two at a time', async () => {
    let release!: (outcome: TryOutcome) => void
    const tryOnce = vi.fn(() => new Promise<TryOutcome>((resolve) => (release = resolve)))
    const retries = createReRegistration({ tryOnce, isOnline: () => true })
    retries.lost()
    retries.now()
    retries.now()
    expect(tryOnce).toHaveBeenCalledTimes(1)
    release('retry')
    await settle()
    // The failure starts the wait of the second try.
    await vi.advanceTimersByTimeAsync(1_999)
    expect(tryOnce).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(tryOnce).toHaveBeenCalledTimes(2)
    retries.stop()
    release('retry')
    await vi.advanceTimersByTimeAsync(10 * 60_000)
    expect(tryOnce).toHaveBeenCalledTimes(2)
  })
})

describe('failures that no try can mend', () => {
  const named = (name: string) => Object.assign(new Error(name), { name })
  it.each<[string, unknown, boolean]>([
    ['the service refusing the token', new ApiError('Calling is not enabled for this member', null, 403), true],
    ['the service not knowing the member', new ApiError('Not authenticated', null, 401), true],
    ['the service failing', new ApiError('Request failed', null, 503), false],
    ['the service asking to slow down', new ApiError('Too many requests', null, 429), false],
    ['the network failing', new TypeError('Failed to fetch'), false],
    ['the microphone gone', named('NotFoundError'), true],
    ['the microphone refused', named('NotAllowedError'), true],
    ['a window that cannot call', new LastingFailure('no WebRTC'), true],
    ['the relay not answering', new Error('SignalWire connection timed out. Tap Enable calling to retry.'), false],
    ['nothing at all', undefined, false],
  ])('%s: %s', (_, error, lasting) => {
    expect(isLastingFailure(error)).toBe(lasting)
  })

  it.each([
    ['SignalWire connection timed out. Tap Enable calling to retry.', 'SignalWire connection timed out'],
    ['Calling is not enabled.', 'Calling is not enabled'],
    ['', 'Calling is unavailable'],
  ])('says "%s" as "%s"', (message, text) => {
    expect(failureText(message)).toBe(text)
  })
})

/** An engine over the scripted SDK, registered, with a connected outbound call when asked. */
async function registeredEngine({ withCall = false, service = {} } = {}) {
  const token = vi.fn(async () => ({ token: 't', caller_number: '+13125550142' }))
  const setup = engineWithFakeSdk({
    token,
    start: vi.fn(async () => ({ call_id: 9, authorization: 'a', gateway_address: 'gw@example.test', caller_number: '+13125550142' })),
    ...service,
  })
  await setup.engine.enableCalling()
  if (withCall) {
    await setup.engine.dial('3125550177')
    setup.fake.calls[0].emitState('active')
  }
  return { ...setup, token, state: () => setup.engine.getState() }
}

describe('the engine while the connection comes and goes', () => {
  it('says it is reconnecting while the session drops, and keeps the call when the SDK takes it back', async () => {
    const { engine, fake, token, state } = await registeredEngine({ withCall: true })
    const call = state().activeCall
    fake.session('reconnecting')
    expect(state()).toMatchObject({ ready: false, reconnecting: true, status: 'connected' })
    fake.session('reconnecting')
    await vi.advanceTimersByTimeAsync(RESUME_WINDOW_MS - 1)
    fake.session('resumed')
    await vi.advanceTimersByTimeAsync(60_000)
    expect(state()).toMatchObject({ ready: true, reconnecting: false, status: 'connected', error: '' })
    expect(state().activeCall).toBe(call)
    expect(token).toHaveBeenCalledTimes(1)
    expect(fake.client.disconnect).not.toHaveBeenCalled()
    await engine.teardown()
  })

  it('shows "reconnecting" rather than "ready" without a call', async () => {
    const { engine, fake, state } = await registeredEngine()
    fake.session('reconnecting')
    expect(state()).toMatchObject({ ready: false, reconnecting: true, status: 'reconnecting' })
    await engine.teardown()
  })

  it.each<[string, (fake: ReturnType<typeof engineWithFakeSdk>['fake']) => Promise<void>]>([
    ['the session is not taken back in time', async (fake) => {
      fake.session('reconnecting')
      await vi.advanceTimersByTimeAsync(RESUME_WINDOW_MS)
    }],
    ['the relay starts a new session', async (fake) => fake.session('restarted')],
    ['the relay refuses the old credentials', async (fake) => fake.session('refused')],
  ])('when %s, the call ends saying why and calling registers anew', async (_, lose) => {
    const { engine, fake, token, microphone, state } = await registeredEngine({ withCall: true })
    await lose(fake)
    expect(state()).toMatchObject({ ready: false, reconnecting: true, status: 'lost', error: CALL_LOST_MESSAGE })
    expect(state().activeCall?.parameters.To).toBe('+13125550177')
    expect(fake.client.disconnect).toHaveBeenCalledWith({ lost: true })
    expect(microphone.track.stop).toHaveBeenCalled()
    // The first try, a second later: a fresh token, a new session, registered again.
    await vi.advanceTimersByTimeAsync(1_000)
    expect(token).toHaveBeenCalledTimes(2)
    expect(fake.sdk.connect).toHaveBeenCalledTimes(2)
    expect(fake.client.online).toHaveBeenCalledTimes(2)
    expect(state()).toMatchObject({ ready: true, reconnecting: false, status: 'lost', error: CALL_LOST_MESSAGE })
    // The dock says so for a while, then the lost call goes.
    await vi.advanceTimersByTimeAsync(LOST_CALL_SHOWN_MS)
    expect(state()).toMatchObject({ ready: true, activeCall: null, status: 'ready' })
    // A call offered to the new registration rings without anything being touched.
    fake.invite({ callID: 'after-the-drop' })
    expect(state()).toMatchObject({ status: 'incoming', incomingCall: { id: 'after-the-drop' } })
    await engine.teardown()
  })

  it('withdraws an offer that went with the connection', async () => {
    const { engine, fake, state } = await registeredEngine()
    fake.invite()
    fake.session('restarted')
    expect(state()).toMatchObject({ incomingCall: null, status: 'reconnecting' })
    await engine.teardown()
  })

  it('keeps trying while the relay refuses, saying why, and is back once it accepts', async () => {
    const { engine, fake, token, state } = await registeredEngine()
    fake.sdk.connect.mockRejectedValue(new Error('The relay refused the connection'))
    fake.session('restarted')
    const tries: number[] = []
    const begin = Date.now()
    token.mockImplementation(async () => {
      tries.push(Date.now() - begin)
      return { token: 't', caller_number: '+13125550142' }
    })
    await vi.advanceTimersByTimeAsync(60_000)
    expect(tries).toEqual([1_000, 3_000, 8_000, 23_000, 53_000])
    expect(state()).toMatchObject({
      ready: false,
      reconnecting: true,
      status: 'reconnecting',
      error: retryingMessage('The relay refused the connection'),
    })
    fake.sdk.connect.mockImplementation(async () => fake.client)
    await vi.advanceTimersByTimeAsync(60_000)
    expect(tries).toHaveLength(6)
    expect(state()).toMatchObject({ ready: true, reconnecting: false, status: 'ready', error: '' })
    await engine.teardown()
  })

  const gone = Object.assign(new Error('Requested device not found'), { name: 'NotFoundError' })
  it.each<[string, (setup: Awaited<ReturnType<typeof registeredEngine>>) => void, string]>([
    ['the service refuses the token', ({ token }) => token.mockRejectedValue(new ApiError('Calling is switched off for this member.', null, 403)), 'Calling is switched off for this member'],
    ['the microphone is gone', ({ microphone }) => microphone.getMicrophone.mockRejectedValue(gone), 'Requested device not found'],
  ])('stops trying when %s, and says so', async (_, breakIt, text) => {
    const setup = await registeredEngine()
    const { engine, fake, wake, token, state } = setup
    breakIt(setup)
    fake.session('restarted')
    await vi.advanceTimersByTimeAsync(1_000)
    expect(state()).toMatchObject({ ready: false, reconnecting: false, registering: false, status: 'error', error: stoppedMessage(text) })
    const asked = token.mock.calls.length
    // Nothing brings tries back but the member: not time, the network or a wake.
    await vi.advanceTimersByTimeAsync(10 * 60_000)
    wake.tell('online')
    wake.tell('resume')
    await settle()
    expect(token.mock.calls.length).toBe(asked)
    expect(fake.sdk.connect).toHaveBeenCalledTimes(1)
    await engine.teardown()
  })

  it('is in doubt while offline, and asks the relay once back online instead of registering anew', async () => {
    const { engine, fake, wake, token, state } = await registeredEngine({ withCall: true })
    wake.tell('offline')
    expect(state()).toMatchObject({ ready: false, reconnecting: true, status: 'connected' })
    await vi.advanceTimersByTimeAsync(60_000)
    expect(token).toHaveBeenCalledTimes(1)
    wake.tell('online')
    await settle()
    expect(fake.client.online).toHaveBeenCalledTimes(2)
    expect(state()).toMatchObject({ ready: true, reconnecting: false, status: 'connected' })
    expect(token).toHaveBeenCalledTimes(1)
    await engine.teardown()
  })

  it('registers anew at once when the relay no longer knows the registration after the network returns', async () => {
    const { engine, fake, wake, token, state } = await registeredEngine()
    wake.tell('offline')
    fake.client.online.mockResolvedValueOnce(undefined)
    wake.tell('online')
    await settle()
    expect(fake.client.disconnect).toHaveBeenCalledWith({ lost: true })
    await vi.advanceTimersByTimeAsync(1_000)
    expect(token).toHaveBeenCalledTimes(2)
    expect(state()).toMatchObject({ ready: true, reconnecting: false })
    await engine.teardown()
  })

  it('makes no try while offline and tries at once when the network returns', async () => {
    const { engine, fake, wake, token } = await registeredEngine()
    fake.session('restarted')
    wake.tell('offline')
    await vi.advanceTimersByTimeAsync(10 * 60_000)
    expect(token).toHaveBeenCalledTimes(1)
    wake.tell('online')
    await settle()
    expect(token).toHaveBeenCalledTimes(2)
    await engine.teardown()
  })

  it.each(['sleep', 'resume'] as const)('after a wake ("%s") registers anew at once, once for both signs of it', async (reason) => {
    const { engine, fake, wake, token, state } = await registeredEngine()
    wake.tell(reason)
    await settle()
    expect(token).toHaveBeenCalledTimes(2)
    expect(fake.client.disconnect).toHaveBeenCalledWith({ lost: true })
    expect(state()).toMatchObject({ ready: true, reconnecting: false, status: 'ready' })
    wake.tell(reason === 'sleep' ? 'resume' : 'sleep')
    await settle()
    expect(token).toHaveBeenCalledTimes(2)
    await engine.teardown()
  })

  it('never tries for a page that did not enable calling, nor after teardown', async () => {
    const idle = engineWithFakeSdk()
    idle.wake.tell('resume')
    await vi.advanceTimersByTimeAsync(60_000)
    expect(idle.fake.sdk.connect).not.toHaveBeenCalled()

    const { engine, fake, wake, token } = await registeredEngine()
    fake.session('restarted')
    await engine.teardown()
    expect(wake.listening).toBe(false)
    expect(fake.sessionListeners).toBe(0)
    await vi.advanceTimersByTimeAsync(10 * 60_000)
    expect(token).toHaveBeenCalledTimes(1)
  })
})
