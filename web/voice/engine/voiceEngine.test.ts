import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { CallStatus } from '../../core/records'
import type { EngineServiceOps } from './context'
import type { SdkConnectOptions } from './sdk'
import { FakeCall, createFakeSdk, deferred, fakeMicrophone } from './testing/fakeSdk'
import { createVoiceEngine } from './voiceEngine'
import { readCallRecord, readList, readVoicemail } from '../../core/recordReaders'

const TICKET = { call_id: 41, authorization: 'auth-41', gateway_address: 'gateway@example.test', caller_number: '+13125550142' }

function setup(service: Partial<EngineServiceOps> = {}, options: { debugEnabled?: boolean; grantKept?: () => Promise<boolean> } = {}) {
  const fake = createFakeSdk()
  const microphone = fakeMicrophone()
  const ops = {
    token: vi.fn(async () => ({ token: 'header.payload.signature', caller_number: '+13125550142' })),
    start: vi.fn(async () => ({ ...TICKET })),
    status: vi.fn(async (): Promise<{ call: CallStatus }> => ({ call: { normalized_status: 'ringing' } })),
    declineIncoming: vi.fn(async () => undefined),
    incomingStatus: vi.fn(async () => ({ ringing: true })),
  }
  const engine = createVoiceEngine({
    service: { ...ops, ...service },
    loadSdk: fake.loadSdk,
    getMicrophone: microphone.getMicrophone,
    isHidden: () => false,
    debugEnabled: options.debugEnabled ?? false,
    microphoneGrantKept: options.grantKept ?? (async () => false),
  })
  return { engine, ops, fake, microphone, state: () => engine.getState() }
}

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('registration', () => {
  it('registers once for concurrent callers and holds the microphone muted', async () => {
    const { engine, ops, fake, microphone, state } = setup()
    const results = await Promise.all([engine.enableCalling(), engine.enableCalling()])
    expect(results).toEqual([true, true])
    expect(ops.token).toHaveBeenCalledTimes(1)
    expect(fake.sdk.connect).toHaveBeenCalledWith({ token: 'header.payload.signature' })
    expect(microphone.track.enabled).toBe(false)
    expect(microphone.track.stop).not.toHaveBeenCalled()
    expect(state()).toMatchObject({ ready: true, registering: false, status: 'ready', callerNumber: '+13125550142', error: '' })
    expect(await engine.enableCalling()).toBe(true)
    expect(ops.token).toHaveBeenCalledTimes(1)
  })

  it.each([
    ['the browser keeps the grant', async () => true, true],
    ['the grant may not last', async () => false, false],
    ['the browser cannot tell', async () => Promise.reject(new Error('unknown permission')), false],
  ])('checks the microphone and lets it go at once only where %s', async (_case, grantKept, released) => {
    const { engine, fake, microphone, state } = setup({}, { grantKept })
    expect(await engine.enableCalling()).toBe(true)
    expect(state()).toMatchObject({ ready: true, status: 'ready', error: '' })
    expect(microphone.track.enabled).toBe(false)
    expect(microphone.track.stop).toHaveBeenCalledTimes(released ? 1 : 0)
    // A call asks for its own input either way.
    await engine.dial('3125550100')
    expect(fake.client.dial).toHaveBeenCalledWith(expect.objectContaining({ audio: true }))
    expect(microphone.track.stop).toHaveBeenCalledTimes(released ? 1 : 0)
    await engine.teardown()
    expect(microphone.track.stop).toHaveBeenCalledTimes(1)
  })

  it.each([
    ['no microphone request', { getMicrophone: null }, 'This browser does not provide microphone access for calls.'],
    ['the microphone refused', { micError: new Error('Permission denied') }, 'Permission denied'],
    ['the token refused', { tokenError: new Error('Voice is not enabled for this number') }, 'Voice is not enabled for this number'],
    ['a failure without a message', { tokenError: {} }, 'Calling is unavailable'],
    ['the connection never answering', { connectHangs: true }, 'SignalWire connection timed out. Tap Enable calling to retry.'],
    ['the registration never confirmed', { onlineHangs: true }, 'SignalWire registration timed out. Tap Enable calling to retry.'],
    ['the SDK answering its own unconfirmed registration', { onlineUnconfirmed: true }, 'SignalWire registration timed out. Tap Enable calling to retry.'],
  ])('fails on %s with its message and keeps nothing', async (_case, script, message) => {
    const s = script as { getMicrophone?: null; micError?: Error; tokenError?: unknown; connectHangs?: boolean; onlineHangs?: boolean; onlineUnconfirmed?: boolean }
    const fake = createFakeSdk()
    const microphone = fakeMicrophone()
    if (s.micError) microphone.getMicrophone.mockRejectedValueOnce(s.micError)
    if (s.connectHangs) fake.sdk.connect.mockReturnValueOnce(new Promise(() => undefined))
    if (s.onlineHangs) fake.client.online.mockReturnValueOnce(new Promise(() => undefined))
    // What the SDK does when the relay stays silent for 10 s: it resolves its own request with nothing.
    if (s.onlineUnconfirmed) fake.client.online.mockImplementationOnce(() => new Promise((resolve) => setTimeout(() => resolve(undefined), 10_000)))
    const engine = createVoiceEngine({
      service: {
        token: s.tokenError ? vi.fn().mockRejectedValue(s.tokenError) : vi.fn(async () => ({ token: 't', caller_number: '+1' })),
        start: vi.fn(),
      },
      loadSdk: fake.loadSdk,
      getMicrophone: s.getMicrophone === null ? null : microphone.getMicrophone,
      debugEnabled: false,
    })
    const result = engine.enableCalling()
    await vi.advanceTimersByTimeAsync(15_000)
    expect(await result).toBe(false)
    expect(engine.getState()).toMatchObject({ ready: false, registering: false, status: 'error', error: message })
    if (s.onlineHangs || s.onlineUnconfirmed) expect(fake.client.disconnect).toHaveBeenCalled()
    if (s.tokenError || s.connectHangs || s.onlineHangs || s.onlineUnconfirmed) expect(microphone.track.stop).toHaveBeenCalled()
  })

  it('never registers in a window that cannot call, and says why', async () => {
    const fake = createFakeSdk()
    const microphone = fakeMicrophone()
    const token = vi.fn(async () => ({ token: 't', caller_number: '+1' }))
    const engine = createVoiceEngine({
      service: { token, start: vi.fn() },
      loadSdk: fake.loadSdk,
      getMicrophone: microphone.getMicrophone,
      debugEnabled: false,
      unsupportedReason: () => 'This window has no WebRTC.',
    })
    expect(await engine.enableCalling()).toBe(false)
    await expect(engine.dial('+13125550142')).rejects.toThrow('This window has no WebRTC.')
    expect(engine.getState()).toMatchObject({ ready: false, registering: false, status: 'error', error: 'This window has no WebRTC.' })
    expect(microphone.getMicrophone).not.toHaveBeenCalled()
    expect(token).not.toHaveBeenCalled()
    expect(fake.sdk.connect).not.toHaveBeenCalled()
  })

  it('logs the steps of a registration, keeping a credential-shaped failure out of the log', async () => {
    const { engine, state } = setup({ token: vi.fn().mockRejectedValue(new Error('eyJhbGciOi.eyJzdWIiOiIx.c2ln')) }, { debugEnabled: true })
    await engine.enableCalling()
    expect(state().debugEvents.map((line) => line.replace(/^\S+ /, ''))).toEqual([
      'microphone:request',
      'microphone:approved',
      'token:request',
      'connection:error — [redacted credential]',
    ])
  })

  it('counts in its log the records a list left out, until it is torn down', async () => {
    const { engine, state } = setup({}, { debugEnabled: true })
    readList([{ id: 1, remote_number: '+13125550142' }, { id: 2 }, null], readVoicemail)
    expect(state().debugEvents.map((line) => line.replace(/^\S+ /, ''))).toEqual(['records:dropped — 2 of 3 voicemails'])
    await engine.teardown()
    readList([null], readCallRecord)
    expect(state().debugEvents).toHaveLength(1)
  })

  it('logs an SDK error with every argument it passed, each within the length rule', async () => {
    const { engine, fake, state } = setup({}, { debugEnabled: true })
    await engine.enableCalling()
    const [options] = fake.sdk.connect.mock.calls[0] as unknown as [SdkConnectOptions]
    const first = 'socket closed '.repeat(11)
    const second = 'while reconnecting '.repeat(8)
    options.logger?.error(first, second, 'x'.repeat(201))
    expect(state().debugEvents.at(-1)).toMatch(/^\S+ sdk:error — /)
    expect(state().debugEvents.at(-1)?.replace(/^\S+ sdk:error — /, '')).toBe(`${first} ${second} [redacted credential]`)
  })

  it('lets a later attempt start afresh after a failure', async () => {
    const token = vi.fn().mockRejectedValueOnce(new Error('busy')).mockResolvedValue({ token: 't', caller_number: '+13125550142' })
    const { engine, state } = setup({ token })
    expect(await engine.enableCalling()).toBe(false)
    expect(await engine.enableCalling()).toBe(true)
    expect(state().status).toBe('ready')
  })
})

describe('outbound calls', () => {
  it('waits for a registration in flight and then dials once', async () => {
    const token = deferred<{ token: string; caller_number: string }>()
    const tokenRequest = vi.fn(() => token.promise)
    const { engine, ops, fake, state } = setup({ token: tokenRequest })
    const registering = engine.enableCalling()
    const dialing = engine.dial('(312) 555-0100')
    expect(state().status).toBe('registering')
    token.resolve({ token: 't', caller_number: '+13125550142' })
    await registering
    const record = await dialing
    expect(tokenRequest).toHaveBeenCalledTimes(1)
    expect(ops.start).toHaveBeenCalledWith('+13125550100')
    expect(fake.client.dial).toHaveBeenCalledWith({
      to: 'gateway@example.test',
      audio: true,
      video: false,
      negotiateAudio: true,
      negotiateVideo: false,
      userVariables: { orvane_authorization: 'auth-41', orvane_call_id: '41' },
    })
    expect(record.parameters).toEqual({ From: '+13125550142', To: '+13125550100', CallSid: 'sdk-call-1', InternalCallId: 41 })
    expect(fake.calls[0].start).toHaveBeenCalled()
    expect(state()).toMatchObject({ status: 'connecting', activeNumber: '+13125550100' })
  })

  it('fails a dial with the message of the registration it started, status staying "error"', async () => {
    const { engine, ops, state } = setup({ token: vi.fn().mockRejectedValue(new Error('Voice token refused')) })
    await expect(engine.dial('3125550100')).rejects.toThrow('Voice token refused')
    expect(ops.start).not.toHaveBeenCalled()
    expect(state()).toMatchObject({ status: 'error', error: 'Voice token refused' })
  })

  it.each([
    ['no gateway address', { gateway_address: undefined }],
    ['no authorization', { authorization: '' }],
  ])('refuses a ticket with %s before the provider is asked', async (_case, ticket) => {
    const { engine, fake, state } = setup({ start: vi.fn(async () => ({ ...TICKET, ...ticket })) })
    await expect(engine.dial('3125550100')).rejects.toThrow('The outbound calling gateway is not configured.')
    expect(fake.client.dial).not.toHaveBeenCalled()
    expect(state()).toMatchObject({ status: 'ready', error: 'The outbound calling gateway is not configured.', activeCall: null })
  })

  it('hangs up an SDK call that fails to start and reports the failure', async () => {
    const { engine, fake, state } = setup()
    await engine.enableCalling()
    const failing = new FakeCall('sdk-fail')
    failing.start.mockRejectedValueOnce(new Error('Media negotiation failed'))
    fake.calls.push(failing)
    fake.client.dial.mockResolvedValueOnce(failing)
    await expect(engine.dial('3125550100')).rejects.toThrow('Media negotiation failed')
    expect(fake.calls[0].hangup).toHaveBeenCalled()
    expect(state()).toMatchObject({ status: 'ready', error: 'Media negotiation failed', activeCall: null })
  })

  it('stays "connecting" when the gateway answers before any ringing, until the carrier says answered', async () => {
    const status = vi.fn(async (): Promise<{ call: CallStatus }> => ({ call: { normalized_status: 'queued' } }))
    const { engine, fake, state } = setup({ status })
    await engine.dial('3125550100')
    fake.calls[0].emitState('active')
    expect(state().status).toBe('connecting')
    status.mockResolvedValue({ call: { normalized_status: 'answered' } })
    await vi.advanceTimersByTimeAsync(1000)
    expect(state().status).toBe('connected')
  })

  it.each([
    [['trying'], 'connecting'],
    [['early'], 'ringing'],
    [['ringing', 'active'], 'ringing'],
    [['recovering'], 'recovering'],
  ])('maps the SDK states %j of an outbound call to %s', async (states, expected) => {
    const { engine, fake, state } = setup()
    await engine.dial('3125550100')
    for (const s of states) fake.calls[0].emitState(s)
    expect(state().status).toBe(expected)
  })

  it('treats the SDK answer as connected when the service offers no carrier status', async () => {
    const { engine, fake, state } = setup({ status: undefined })
    await engine.dial('3125550100')
    fake.calls[0].emitState('answered')
    expect(state().status).toBe('connected')
  })

  it('shows the carrier outcome and keeps it after the SDK ends the call, until the next dial', async () => {
    const status = vi.fn(async (): Promise<{ call: CallStatus }> => ({ call: { normalized_status: 'busy' } }))
    const { engine, fake, state } = setup({ status })
    await engine.dial('3125550100')
    expect(state()).toMatchObject({ status: 'busy', lastOutcome: 'Busy' })
    fake.calls[0].emitState('ended')
    expect(state()).toMatchObject({ status: 'ready', lastOutcome: 'Busy', activeCall: null })
    await vi.advanceTimersByTimeAsync(5000)
    expect(status).toHaveBeenCalledTimes(1)
    status.mockResolvedValue({ call: { normalized_status: 'ringing' } })
    await engine.dial('3125550100')
    expect(state().lastOutcome).toBe('')
  })

  it.each([
    [{ normalized_status: 'no_answer' }, 'No answer', 'no answer'],
    [{ normalized_status: 'unreachable' }, 'Could not connect', 'could not connect'],
    [{ normalized_status: 'completed', display_status: 'Voicemail Reached' }, 'Voicemail Reached', 'voicemail reached'],
  ])('labels the terminal carrier result %j as %s', async (call, outcome, status) => {
    const { engine, state } = setup({ status: vi.fn(async () => ({ call })) })
    await engine.dial('3125550100')
    expect(state()).toMatchObject({ lastOutcome: outcome, status })
  })

  it('keeps polling after a hang-up for at most 15 polls without a call', async () => {
    const { engine, ops, state } = setup()
    await engine.dial('3125550100')
    await vi.advanceTimersByTimeAsync(2000)
    const beforeHangup = ops.status.mock.calls.length
    await engine.hangup()
    expect(state()).toMatchObject({ status: 'ready', activeCall: null })
    await vi.advanceTimersByTimeAsync(60_000)
    // The poll already scheduled when the call was cleared is the first of the fifteen.
    expect(ops.status.mock.calls.length - beforeHangup).toBe(15)
  })

  it('never overlaps polls on a slow service and ignores a poll of an earlier call', async () => {
    const slow = deferred<{ call: CallStatus }>()
    const status = vi.fn(() => slow.promise)
    const { engine, state } = setup({ status })
    await engine.dial('3125550100')
    await vi.advanceTimersByTimeAsync(5000)
    expect(status).toHaveBeenCalledTimes(1)
    await engine.hangup()
    status.mockResolvedValue({ call: { normalized_status: 'ringing' } })
    await engine.dial('3125550111')
    slow.resolve({ call: { normalized_status: 'busy' } })
    await vi.advanceTimersByTimeAsync(0)
    expect(state()).toMatchObject({ status: 'connecting', lastOutcome: '' })
  })

  it('mutes and unmutes the active call through the SDK', async () => {
    const { engine, fake, state } = setup()
    await engine.toggleMute()
    expect(state().muted).toBe(false)
    await engine.dial('3125550100')
    await engine.toggleMute()
    expect(fake.calls[0].audioMute).toHaveBeenCalled()
    expect(state().muted).toBe(true)
    await engine.toggleMute()
    expect(fake.calls[0].audioUnmute).toHaveBeenCalled()
    expect(state().muted).toBe(false)
    fake.calls[0].audioMute.mockRejectedValueOnce(new Error('no track'))
    await expect(engine.toggleMute()).rejects.toThrow('no track')
    expect(state().muted).toBe(false)
  })
})
