import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { CallStatus } from '../../core/records'
import { CALL_JOIN_TIMEOUT } from './outbound'
import { FakeCall, deferred, engineWithFakeSdk } from './testing/fakeSdk'

// Each call keeps its own status; an offer during a call, the SDK's shared call events, mute
// before a call joined, a call that never joins.

function setup() {
  let carrier = 'ringing'
  const ops = {
    start: vi.fn(async () => ({ call_id: 7, authorization: 'a', gateway_address: 'g' })),
    status: vi.fn(async (): Promise<{ call: CallStatus }> => ({ call: { normalized_status: carrier } })),
    declineIncoming: vi.fn(async () => undefined),
    incomingStatus: vi.fn(async () => ({ ringing: true })),
  }
  const made = engineWithFakeSdk(ops)
  return { ...made, ops, state: () => made.engine.getState(), setCarrier: (status: string) => (carrier = status) }
}

/** An inbound call answered and connected, then a second offer on top of it. */
async function offerDuringConnectedCall() {
  const made = setup()
  await made.engine.enableCalling()
  const first = made.fake.invite({ callID: 'provider-call-1' })
  await made.engine.answer()
  first.call.emitState('active')
  expect(made.state().status).toBe('connected')
  const second = made.fake.invite({ callID: 'provider-call-2', caller_id_number: '+13125550188' })
  expect(made.state()).toMatchObject({ status: 'incoming', incomingNumber: '+13125550188', activeNumber: '+13125550177' })
  return { ...made, first, second }
}

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('an offer during a connected call', () => {
  it.each([
    ['declined', async (m: Awaited<ReturnType<typeof offerDuringConnectedCall>>) => m.engine.reject()],
    ['withdrawn by the caller', async (m: Awaited<ReturnType<typeof offerDuringConnectedCall>>) => {
      m.ops.incomingStatus.mockResolvedValue({ ringing: false })
      await vi.advanceTimersByTimeAsync(1_000)
    }],
    ['refused at 30 s', async () => vi.advanceTimersByTimeAsync(30_000)],
  ])('leaves the ongoing call "connected" when it is %s', async (_case, end) => {
    const made = await offerDuringConnectedCall()
    await end(made)
    expect(made.state()).toMatchObject({ status: 'connected', incomingCall: null, activeNumber: '+13125550177' })
    expect(made.state().activeCall?.parameters.CallSid).toBe('provider-call-1')
    expect(made.first.call.hangup).not.toHaveBeenCalled()
  })

  it('keeps the offer on show while the outbound call connects underneath, then shows that call', async () => {
    const { engine, fake, state, setCarrier } = setup()
    await engine.enableCalling()
    await engine.dial('3125550100')
    fake.calls[0].emitState('ringing')
    fake.invite()
    setCarrier('answered')
    await vi.advanceTimersByTimeAsync(1_000)
    // Answer and Decline key on "incoming": the carrier's answer must not take them away.
    expect(state().status).toBe('incoming')
    await engine.reject()
    expect(state()).toMatchObject({ status: 'connected', incomingCall: null })
  })

  it('ends the ongoing call when the offer is answered, and a second Answer meanwhile does nothing', async () => {
    const made = await offerDuringConnectedCall()
    const accepting = deferred<typeof made.second.call>()
    made.second.accept.mockReturnValueOnce(accepting.promise)
    const answered = made.engine.answer()
    void made.engine.answer()
    expect(made.first.call.hangup).toHaveBeenCalled()
    accepting.resolve(made.second.call)
    await answered
    expect(made.second.accept).toHaveBeenCalledTimes(1)
    expect(made.state()).toMatchObject({ status: 'connecting', incomingCall: null, activeNumber: '+13125550188' })
  })
})

describe('call events', () => {
  it("applies a call-state event only to the call it names, though the SDK hands it to every call", async () => {
    const made = await offerDuringConnectedCall()
    await made.engine.reject()
    // The refused offer's leg ends; the SDK delivers that to the ongoing call's handlers too.
    made.first.call.emitState('ended', made.second.call.callId)
    made.first.call.emitState('ringing', 'someone-elses-leg')
    expect(made.state()).toMatchObject({ status: 'connected' })
    expect(made.state().activeCall?.parameters.CallSid).toBe('provider-call-1')
    made.first.call.emitState('ended')
    expect(made.state()).toMatchObject({ status: 'ready', activeCall: null })
  })

  it('lets the carrier poll of an earlier call speak only for that call', async () => {
    const { engine, fake, state, setCarrier } = setup()
    await engine.enableCalling()
    await engine.dial('3125550100')
    await engine.hangup()
    const invite = fake.invite()
    await engine.answer()
    invite.call.emitState('active')
    setCarrier('busy')
    await vi.advanceTimersByTimeAsync(1_000)
    expect(state()).toMatchObject({ status: 'connected', lastOutcome: 'Busy' })
  })
})

describe('mute before the call joined', () => {
  it.each([
    ['applies it when the call joins', true, true],
    ['shows the call unmuted when the SDK still refuses', false, false],
  ])('%s', async (_case, sdkAcceptsLater, mutedAfter) => {
    const { engine, fake, state } = setup()
    await engine.enableCalling()
    const joined = deferred<unknown>()
    fake.client.dial.mockImplementationOnce(async () => {
      const call = new FakeCall('sdk-call-1')
      call.start.mockReturnValueOnce(joined.promise)
      // What the SDK does before the call joined: it has no member to mute yet.
      call.audioMute.mockRejectedValueOnce(new Error('Missing audio mute capability'))
      if (!sdkAcceptsLater) call.audioMute.mockRejectedValueOnce(new Error('no track'))
      fake.calls.push(call)
      return call
    })
    const dialled = engine.dial('3125550100')
    await vi.advanceTimersByTimeAsync(0)
    await engine.toggleMute()
    expect(state().muted).toBe(true)
    fake.calls[0].fire('call.joined')
    joined.resolve(undefined)
    await dialled
    await vi.advanceTimersByTimeAsync(0)
    expect(fake.calls[0].audioMute).toHaveBeenCalledTimes(2)
    expect(state().muted).toBe(mutedAfter)
  })
})

describe('a dial that never joins', () => {
  it('ends within the time limit with an error and hangs the SDK call up', async () => {
    const { engine, fake, state } = setup()
    await engine.enableCalling()
    fake.client.dial.mockImplementationOnce(async () => {
      const call = new FakeCall('sdk-call-1')
      call.start.mockReturnValueOnce(new Promise(() => undefined))
      fake.calls.push(call)
      return call
    })
    const dialled = engine.dial('3125550100')
    const failure = expect(dialled).rejects.toThrow(CALL_JOIN_TIMEOUT)
    await vi.advanceTimersByTimeAsync(14_000)
    expect(state().status).toBe('connecting')
    await vi.advanceTimersByTimeAsync(1_000)
    await failure
    expect(fake.calls[0].hangup).toHaveBeenCalled()
    expect(state()).toMatchObject({ status: 'ready', activeCall: null, error: CALL_JOIN_TIMEOUT })
  })
})
