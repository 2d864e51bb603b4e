import type { SdkCall, SdkInvite } from './engine/sdk'

export interface LiveCallParameters {
  From?: string
  To: string
  CallSid?: string
  /** The service's id of an outbound call. */
  InternalCallId?: string | number
}

/** One call the engine tracks; the preview's records carry only parameters and `simulated`. */
export interface LiveCall {
  call?: SdkCall | null
  invite?: SdkInvite | null
  id?: string
  from?: string
  to?: string
  parameters: LiveCallParameters
  simulated?: boolean
  /** This call's own status; the engine status shows it unless an offer is waiting. */
  status?: string
  /** The provider confirmed that the call joined (its controls, mute included, work from then on). */
  joined?: boolean
  /** A mute chosen before the call joined, applied when it joins. */
  pendingMute?: boolean
  /** The provider has reported the call active at least once. */
  connected?: boolean
  /** The member declined this offer (so it was not missed). */
  declined?: boolean
}

export interface VoiceStateCore {
  ready: boolean
  registering: boolean
  /** Calling was on and its registration is gone: it is being registered again by itself. */
  reconnecting: boolean
  activeCall: LiveCall | null
  incomingCall: LiveCall | null
  callerNumber: string
  error: string
  status: string
  lastOutcome: string
  simulated: boolean
  muted: boolean
  debugEvents: readonly string[]
}

export interface VoiceState extends VoiceStateCore {
  incomingNumber: string
  activeNumber: string
  debugEnabled: boolean
}

export interface VoiceActions {
  enableCalling(): Promise<boolean>
  dial(number: string): Promise<LiveCall>
  answer(): Promise<void>
  reject(): Promise<void>
  hangup(): Promise<void>
  toggleMute(): Promise<void>
  setOutputDevice(deviceId: string): Promise<void>
  /** Sends keys (digits, "*" and "#") to the active call as tones. */
  sendDigits(digits: string): Promise<void>
  reconcileCall(): void
  /**
   * Fetches what calling needs ahead of time, once calling is likely: a page that stays open
   * across a release still has its SDK. Failures stay silent; enabling calling reports them.
   */
  prepare?(): void
}

/** What useVoice hands the screens. */
export type Voice = VoiceState & VoiceActions

/** Both engines: the state as an external store, the operations, and the end of its life. */
export interface VoiceEngine extends VoiceActions {
  getState(): VoiceState
  subscribe(listener: () => void): () => void
  /**
   * Ends calls and registration; the engine starts over from "disabled" if used again. The
   * state resets at once; the promise settles once the provider was told and left.
   */
  teardown(): Promise<void>
}

export function initialVoiceState(simulated: boolean): VoiceStateCore {
  return {
    ready: false,
    registering: false,
    reconnecting: false,
    activeCall: null,
    incomingCall: null,
    callerNumber: '',
    error: '',
    status: 'disabled',
    lastOutcome: '',
    simulated,
    muted: false,
    debugEvents: [],
  }
}

/** A small store whose updates apply to the latest state, so overlapping completions keep each other's fields. */
export function createStateStore<T>(initial: T, derive: (core: T) => T) {
  let state = derive(initial)
  const listeners = new Set<() => void>()
  return {
    get: () => state,
    set(update: (latest: T) => T) {
      state = derive(update(state))
      for (const listener of [...listeners]) listener()
    },
    subscribe(listener: () => void) {
      listeners.add(listener)
      return () => {
        listeners.delete(listener)
      }
    },
  }
}
