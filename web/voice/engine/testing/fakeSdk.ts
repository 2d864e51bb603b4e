import { vi } from 'vitest'
import type { EngineServiceOps } from '../context'
import { createVoiceEngine } from '../voiceEngine'
import { microphoneSource, type ChoiceStore, type DeviceInfo } from '../devices'
import type { WakeReason } from '../../../core/wake'
import type { CallStateEvent, IncomingCallNotification, InviteDetails, SdkCall, SdkClient, SdkInvite, SessionSignal, VoiceSdk } from '../sdk'

// A scripted stand-in for the provider's SDK: tests decide when each promise settles and
// which call events arrive, and read back what the engine asked of it.

export interface Deferred<T> {
  promise: Promise<T>
  resolve(value: T): void
  reject(error: unknown): void
}

export function deferred<T = void>(): Deferred<T> {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

export class FakeCall implements SdkCall {
  private stateHandlers: ((event: CallStateEvent) => void)[] = []
  private onceHandlers = new Map<string, (() => void)[]>()
  start = vi.fn(async (): Promise<unknown> => undefined)
  hangup = vi.fn(async (): Promise<unknown> => this.fire('destroy'))
  audioMute = vi.fn(async (): Promise<unknown> => undefined)
  audioUnmute = vi.fn(async (): Promise<unknown> => undefined)
  sendDigits = vi.fn(async (_digits: string): Promise<unknown> => undefined)
  updateMicrophone = vi.fn(async (_constraints: MediaTrackConstraints): Promise<unknown> => undefined)
  /** The SDK's audio element: its sink is the output the call plays on ("" is the default). */
  audioEl = {
    sinkId: '',
    setSinkId: vi.fn(async (sinkId: string): Promise<void> => {
      this.audioEl.sinkId = sinkId
    }),
  }

  /** The provider's id of the call's leg; the SDK's own `id` is a different, local handle. */
  readonly callId: string

  constructor(readonly id: string) {
    this.callId = `leg-${id}`
  }

  on(_event: 'call.state', handler: (event: CallStateEvent) => void) {
    this.stateHandlers.push(handler)
  }

  once(event: 'call.joined' | 'call.left' | 'destroy', handler: () => void) {
    this.onceHandlers.set(event, [...(this.onceHandlers.get(event) ?? []), handler])
  }

  /** A call-state event; like the SDK, it reaches this call's handlers whichever call it is about. */
  emitState(state: string, callId: string = this.callId) {
    for (const handler of this.stateHandlers) handler({ call_state: state, call_id: callId })
  }

  fire(event: 'call.joined' | 'call.left' | 'destroy') {
    const handlers = this.onceHandlers.get(event) ?? []
    this.onceHandlers.delete(event)
    for (const handler of handlers) handler()
  }
}

export class FakeInvite implements SdkInvite {
  readonly call: FakeCall
  accept = vi.fn(async (): Promise<SdkCall> => this.call)
  reject = vi.fn(async (): Promise<unknown> => undefined)

  constructor(readonly details: InviteDetails) {
    this.call = new FakeCall(details.callID)
  }
}

export function createFakeSdk() {
  let incoming: ((notification: IncomingCallNotification) => void) | undefined
  const calls: FakeCall[] = []
  const sessionListeners = new Set<(signal: SessionSignal) => void>()
  const client = {
    // The relay's confirmation: the real SDK resolves with nothing only when the relay stayed silent.
    online: vi.fn(async (params: Parameters<SdkClient['online']>[0]): Promise<unknown> => {
      incoming = params.incomingCallHandlers.websocket
      return {}
    }),
    offline: vi.fn(async (): Promise<unknown> => undefined),
    disconnect: vi.fn(async (): Promise<unknown> => undefined),
    dial: vi.fn(async (): Promise<SdkCall> => {
      const call = new FakeCall(`sdk-call-${calls.length + 1}`)
      calls.push(call)
      return call
    }),
    onSession: vi.fn((listener: (signal: SessionSignal) => void) => {
      sessionListeners.add(listener)
      return () => void sessionListeners.delete(listener)
    }),
  } satisfies SdkClient
  const sdk = { connect: vi.fn(async (): Promise<SdkClient> => client) } satisfies VoiceSdk
  return {
    sdk,
    client,
    calls,
    loadSdk: vi.fn(async (): Promise<VoiceSdk> => sdk),
    /** The session goes through `signal`, as the SDK reports it to whoever listens now. */
    session(signal: SessionSignal) {
      for (const listener of [...sessionListeners]) listener(signal)
    },
    /** How many listen to the session now. */
    get sessionListeners() {
      return sessionListeners.size
    },
    /** Delivers an invite as the provider would; returns it for the test to inspect. */
    invite(details: Partial<InviteDetails> = {}): FakeInvite {
      if (!incoming) throw new Error('the engine is not online')
      const invite = new FakeInvite({ callID: 'provider-call-1', caller_id_number: '+13125550177', callee_id_number: '+13125550142', ...details })
      incoming({ invite })
      return invite
    },
  }
}

/** A remembered speaker kept in memory, so tests do not share it through local storage. */
export function memorySpeakerChoice(initial = 'default') {
  let chosen = initial
  return { read: () => chosen, write: vi.fn((deviceId: string) => void (chosen = deviceId || 'default')) }
}

/** A choice kept in memory, with listeners, so tests do not share it through local storage. */
export function memoryChoice(initial: string): ChoiceStore & { value(): string } {
  let chosen = initial
  const listeners = new Set<() => void>()
  return {
    read: () => chosen,
    value: () => chosen,
    write(value) {
      chosen = value
      for (const listener of [...listeners]) listener()
    },
    subscribe(listener) {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
  }
}

/** The microphone choice over a device list the test changes (`devices.splice`, `devices.push`). */
export function memoryMicrophone(initial = 'default', devices: DeviceInfo[] = []) {
  const store = memoryChoice(initial)
  return { store, devices, source: microphoneSource(store, async () => [...devices]) }
}

/** A microphone whose tracks record whether they were disabled and stopped. */
export function fakeMicrophone() {
  const track = { enabled: true, stop: vi.fn() }
  const stream = { getAudioTracks: () => [track], getTracks: () => [track] } as unknown as MediaStream
  return { track, stream, getMicrophone: vi.fn(async () => stream) }
}

/** An engine over a scripted SDK and microphone; the service gives a token and whatever else the test adds. */
/** Wake signs the test gives by hand, and a network the test switches off and on. */
export function handWake() {
  let listener: ((reason: WakeReason) => void) | null = null
  const wake = {
    online: true,
    source: (given: (reason: WakeReason) => void) => {
      listener = given
      return () => void (listener = null)
    },
    tell(reason: WakeReason) {
      if (reason === 'offline') wake.online = false
      if (reason === 'online') wake.online = true
      listener?.(reason)
    },
    get listening() {
      return listener !== null
    },
  }
  return wake
}

export function engineWithFakeSdk(
  service: Partial<EngineServiceOps> = {},
  { debugEnabled = false, speakerChoice = memorySpeakerChoice(), microphoneChoice = memoryMicrophone().source, wake = handWake(), getMicrophone = undefined as ((c: MediaStreamConstraints) => Promise<MediaStream>) | undefined } = {},
) {
  const fake = createFakeSdk()
  const microphone = fakeMicrophone()
  const engine = createVoiceEngine({
    service: { token: async () => ({ token: 't', caller_number: '+13125550142' }), start: vi.fn(), ...service },
    loadSdk: fake.loadSdk,
    getMicrophone: getMicrophone ?? microphone.getMicrophone,
    debugEnabled,
    speakerChoice,
    microphone: microphoneChoice,
    wakeSigns: wake.source,
    isOnline: () => wake.online,
  })
  return { engine, fake, microphone, speakerChoice, wake }
}
