import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { EngineServiceOps } from './context'
import { ANSWER_JOIN_TIMEOUT } from './inbound'
import { createFakeSdk, fakeMicrophone } from './testing/fakeSdk'
import { createVoiceEngine } from './voiceEngine'

async function registeredEngine(service: Partial<EngineServiceOps> = {}, hidden = false) {
  const fake = createFakeSdk()
  const microphone = fakeMicrophone()
  const ops = {
    token: vi.fn(async () => ({ token: 't', caller_number: '+13125550142' })),
    start: vi.fn(async () => ({ call_id: 7, authorization: 'a', gateway_address: 'g' })),
    status: vi.fn(async () => ({ call: { normalized_status: 'ringing' } })),
    declineIncoming: vi.fn(async () => undefined),
    incomingStatus: vi.fn(async () => ({ ringing: true })),
  }
  const page = { hidden }
  const engine = createVoiceEngine({
    service: { ...ops, ...service },
    loadSdk: fake.loadSdk,
    getMicrophone: microphone.getMicrophone,
    isHidden: () => page.hidden,
    debugEnabled: true,
  })
  await engine.enableCalling()
  return { engine, ops, fake, microphone, page, state: () => engine.getState() }
}

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('inbound offers', () => {
  it('offers the invite with the caller as the remote party and ignores one without details', async () => {
    const { fake, state } = await registeredEngine()
    fake.client.online.mock.calls[0][0].incomingCallHandlers.websocket({})
    expect(state().status).toBe('ready')
    fake.invite({ caller_id_number: '+13125550177' })
    expect(state()).toMatchObject({ status: 'incoming', incomingNumber: '+13125550177' })
    expect(state().incomingCall?.parameters).toEqual({ From: '+13125550177', To: '+13125550177', CallSid: 'provider-call-1' })
  })

  it('withdraws an offer when the service says it stopped ringing, without refusing it', async () => {
    const incomingStatus = vi.fn(async () => ({ ringing: true }))
    const { fake, state } = await registeredEngine({ incomingStatus })
    const invite = fake.invite()
    await vi.advanceTimersByTimeAsync(1000)
    expect(incomingStatus).toHaveBeenCalledWith('provider-call-1')
    expect(state().status).toBe('incoming')
    incomingStatus.mockResolvedValue({ ringing: false, normalized_status: 'voicemail', display_status: '' } as never)
    await vi.advanceTimersByTimeAsync(1000)
    expect(state()).toMatchObject({ status: 'ready', incomingCall: null })
    expect(state().debugEvents.at(-1)).toMatch(/incoming:cleared — voicemail$/)
    expect(invite.reject).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(5000)
    expect(incomingStatus).toHaveBeenCalledTimes(2)
  })

  it('refuses and clears an offer nobody answers at the first check from 30 seconds on', async () => {
    const { fake, state } = await registeredEngine({ incomingStatus: undefined })
    const invite = fake.invite()
    await vi.advanceTimersByTimeAsync(29_000)
    expect(state().status).toBe('incoming')
    expect(invite.reject).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1000)
    expect(invite.reject).toHaveBeenCalledTimes(1)
    expect(state()).toMatchObject({ status: 'ready', incomingCall: null })
    expect(state().debugEvents.at(-1)).toMatch(/incoming:cleared — timeout fallback$/)
  })

  it('answers: connecting until the SDK says active, keeping the caller as the active number', async () => {
    const { engine, fake, state } = await registeredEngine()
    const invite = fake.invite()
    await engine.answer()
    expect(invite.accept).toHaveBeenCalledWith({ audio: true, video: false, negotiateAudio: true, negotiateVideo: false })
    expect(state()).toMatchObject({ status: 'connecting', incomingCall: null, activeNumber: '+13125550177' })
    invite.call.emitState('active')
    expect(state().status).toBe('connected')
    invite.call.fire('call.left')
    expect(state()).toMatchObject({ status: 'ready', activeCall: null })
  })

  it.each([
    ['never reports it active', [], true],
    ['reports a state of its own first', ['ringing'], true],
    ['reports it active, then held', ['active', 'held'], false],
    ['reports another call active', ['other:active'], true],
  ])('ends an answered call after 15 seconds when the provider %s', async (_case, states, ended) => {
    const { engine, fake, state } = await registeredEngine()
    const invite = fake.invite()
    await engine.answer()
    for (const entry of states) {
      const [callId, name] = entry.includes(':') ? entry.split(':') : [invite.call.callId, entry]
      invite.call.emitState(name, callId)
    }
    const before = state().status
    await vi.advanceTimersByTimeAsync(14_900)
    expect(state()).toMatchObject({ status: before, error: '' })
    await vi.advanceTimersByTimeAsync(100)
    if (ended) {
      expect(invite.call.hangup).toHaveBeenCalled()
      expect(state()).toMatchObject({ status: 'ready', activeCall: null, error: ANSWER_JOIN_TIMEOUT })
    } else {
      expect(invite.call.hangup).not.toHaveBeenCalled()
      expect(state()).toMatchObject({ status: 'held', error: '', activeNumber: '+13125550177' })
    }
  })

  it.each([
    [new Error('Offer expired'), 'Offer expired'],
    [{}, 'The call could not be answered'],
  ])('reports a failed answer (%j) and clears the offer', async (failure, message) => {
    const { engine, fake, state } = await registeredEngine()
    fake.invite().accept.mockRejectedValueOnce(failure)
    await engine.answer()
    expect(state()).toMatchObject({ status: 'ready', error: message, incomingCall: null, activeCall: null })
  })

  it.each([
    ['both halves succeed', false, false, ''],
    ['only the SDK half fails', true, false, ''],
    ['only the service half fails', false, true, ''],
    ['both halves fail', true, true, 'The incoming call could not be declined. It may continue to ring.'],
  ])('declines when %s', async (_case, sdkFails, serviceFails, error) => {
    const declineIncoming = vi.fn(async () => (serviceFails ? Promise.reject(new Error('nope')) : undefined))
    const { engine, fake, state } = await registeredEngine({ declineIncoming })
    const invite = fake.invite()
    if (sdkFails) invite.reject.mockRejectedValueOnce(new Error('gone'))
    await engine.reject()
    expect(invite.reject).toHaveBeenCalled()
    expect(declineIncoming).toHaveBeenCalledWith('provider-call-1')
    expect(state()).toMatchObject({ incomingCall: null, status: 'ready', error })
  })

  it('shows an offer that arrives during a call without dropping the call', async () => {
    const { engine, fake, state } = await registeredEngine()
    await engine.dial('3125550100')
    fake.invite()
    expect(state().status).toBe('incoming')
    expect(state().activeCall?.parameters.To).toBe('+13125550100')
    expect(state().incomingCall?.parameters.CallSid).toBe('provider-call-1')
  })

  it('restarts the watchers on reconcile, but not while the page is hidden', async () => {
    const incomingStatus = vi.fn(async () => ({ ringing: true }))
    const { engine, fake, ops, page, state } = await registeredEngine({ incomingStatus })
    await engine.dial('3125550100')
    fake.invite()
    await vi.advanceTimersByTimeAsync(25_000)
    page.hidden = true
    engine.reconcileCall()
    await vi.advanceTimersByTimeAsync(5_000)
    expect(state().incomingCall).toBeNull()

    fake.invite({ callID: 'provider-call-2' })
    await vi.advanceTimersByTimeAsync(25_000)
    page.hidden = false
    const polls = ops.status.mock.calls.length
    engine.reconcileCall()
    expect(ops.status.mock.calls.length).toBe(polls + 1)
    await vi.advanceTimersByTimeAsync(10_000)
    // A fresh 30-second deadline from the reconcile: the offer is still there.
    expect(state().incomingCall?.parameters.CallSid).toBe('provider-call-2')
  })
})

describe('teardown', () => {
  it('ends the call, refuses the offer and goes offline before it disconnects, then starts over disabled', async () => {
    const { engine, fake, microphone, ops, state } = await registeredEngine()
    await engine.dial('3125550100')
    const invite = fake.invite()
    let confirmOffline!: () => void
    fake.client.offline.mockReturnValueOnce(new Promise((resolve) => (confirmOffline = () => resolve(undefined))))
    const left = engine.teardown()
    expect(fake.calls[0].hangup).toHaveBeenCalled()
    expect(invite.reject).toHaveBeenCalled()
    expect(fake.client.offline).toHaveBeenCalled()
    expect(microphone.track.stop).toHaveBeenCalled()
    expect(state()).toMatchObject({ status: 'disabled', ready: false, activeCall: null, incomingCall: null })
    // The relay has not confirmed the offline request yet: the socket stays open for it.
    await vi.advanceTimersByTimeAsync(500)
    expect(fake.client.disconnect).not.toHaveBeenCalled()
    confirmOffline()
    await left
    expect(fake.client.disconnect).toHaveBeenCalledTimes(1)
    const polls = ops.status.mock.calls.length
    await vi.advanceTimersByTimeAsync(60_000)
    expect(ops.status.mock.calls.length).toBe(polls)
  })

  it('disconnects after a short wait when the relay never confirms the goodbye', async () => {
    const { engine, fake } = await registeredEngine()
    await engine.dial('3125550100')
    fake.calls[0].hangup.mockReturnValueOnce(new Promise(() => undefined))
    fake.client.offline.mockReturnValueOnce(new Promise(() => undefined))
    const left = engine.teardown()
    await vi.advanceTimersByTimeAsync(1_900)
    expect(fake.client.disconnect).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(100)
    await left
    expect(fake.client.disconnect).toHaveBeenCalledTimes(1)
  })

  it('lets go of what a registration in flight obtains after the engine was torn down', async () => {
    const fake = createFakeSdk()
    const microphone = fakeMicrophone()
    let releaseToken!: () => void
    const token = vi.fn(() => new Promise<{ token: string; caller_number: string }>((resolve) => (releaseToken = () => resolve({ token: 't', caller_number: '+1' }))))
    const engine = createVoiceEngine({ service: { token, start: vi.fn() }, loadSdk: fake.loadSdk, getMicrophone: microphone.getMicrophone, debugEnabled: false })
    const attempt = engine.enableCalling()
    await vi.advanceTimersByTimeAsync(0)
    engine.teardown()
    releaseToken()
    expect(await attempt).toBe(false)
    expect(fake.sdk.connect).not.toHaveBeenCalled()
    expect(microphone.track.stop).toHaveBeenCalled()
    expect(engine.getState().status).toBe('disabled')
  })
})
