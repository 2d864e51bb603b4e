// The few pieces of the provider's browser SDK that the voice engine relies on. The engine
// receives a loader for an object of this shape, so tests hand it a scripted SDK and the
// real one is imported only when the member first enables calling or dials.

export interface CallMediaParams {
  /** true for the SDK's own microphone request, or the constraints of the input to use. */
  audio: boolean | MediaTrackConstraints
  video: boolean
  negotiateAudio: boolean
  negotiateVideo: boolean
}

export interface DialParams extends CallMediaParams {
  to: string
  userVariables: Record<string, string>
}

export interface CallStateEvent {
  call_state?: string
  /** The provider's id of the call leg the event is about. */
  call_id?: string
  room_session_id?: string
}

export interface SdkCall {
  id?: string
  /** The provider's id of this call's own leg (the SDK's `id` is a local handle). */
  callId?: string
  /** The provider's session that this call joined; known once it has joined. */
  roomSessionId?: string
  start(): Promise<unknown>
  hangup?(): Promise<unknown>
  end?(): Promise<unknown>
  audioMute(): Promise<unknown>
  audioUnmute(): Promise<unknown>
  /** Opens another input with these constraints and puts its track in the call's place. */
  updateMicrophone?(constraints: MediaTrackConstraints): Promise<unknown>
  /** Sends keys to the far end as DTMF tones. */
  sendDigits?(digits: string): Promise<unknown>
  /** The element on which the SDK plays the call's remote audio. */
  readonly audioEl?: { setSinkId?(sinkId: string): Promise<void> } | null
  on(event: 'call.state', handler: (event: CallStateEvent) => void): unknown
  once(event: 'call.joined' | 'call.left' | 'destroy', handler: () => void): unknown
}

export interface InviteDetails {
  callID: string
  caller_id_number?: string
  callee_id_number?: string
}

export interface SdkInvite {
  details?: InviteDetails
  accept(params: CallMediaParams): Promise<SdkCall>
  reject(): Promise<unknown>
}

export interface IncomingCallNotification {
  invite?: SdkInvite
}

/**
 * What the client's session goes through; the moments at which the SDK emits its own session
 * events. "reconnecting": the connection dropped and the SDK is opening another. "resumed": the
 * relay took the client back into the session it had, registration and calls included.
 * "restarted": the relay began a new session, so the registration is gone. "refused": the relay
 * refused the session's credentials and the SDK has given up.
 */
export type SessionSignal = 'reconnecting' | 'resumed' | 'restarted' | 'refused'

export interface SdkClient {
  /**
   * Resolves with the relay's confirmation. The SDK answers its own request with nothing when
   * the relay stays silent for 10 s, so an empty result is a registration that never happened.
   */
  online(params: { incomingCallHandlers: { websocket: (notification: IncomingCallNotification) => void } }): Promise<unknown>
  offline(): Promise<unknown>
  /**
   * Ends the session. `retry`: a failed registration the member may try again in this page, so
   * the session is never closed from outside (that would leave the SDK holding a dead client).
   * `lost`: the session is of no more use (its registration is gone), and calling registers anew.
   */
  disconnect(options?: { retry?: boolean; lost?: boolean }): Promise<unknown>
  dial(params: DialParams): Promise<SdkCall>
  /** Tells `listener` what the session goes through until the returned function is called. */
  onSession?(listener: (signal: SessionSignal) => void): () => void
}

type LogFn = (...args: unknown[]) => void

export interface SdkLogger {
  fatal: LogFn
  error: LogFn
  warn: LogFn
  info: LogFn
  debug: LogFn
  trace: LogFn
  wsTraffic: LogFn
}

export interface SdkConnectOptions {
  token: string
  logLevel?: 'debug'
  logger?: SdkLogger
}

export interface VoiceSdk {
  /** Resolves to a connected client; one per page until it is disconnected. */
  connect(options: SdkConnectOptions): Promise<SdkClient>
}

export type LoadVoiceSdk = () => Promise<VoiceSdk>

/** Ends a call through whichever of `hangup` and `end` the call object offers. */
export function endSdkCall(call: SdkCall): Promise<unknown> {
  if (call.hangup) return call.hangup()
  if (call.end) return call.end()
  return Promise.resolve()
}

/** Runs a provider operation whose outcome does not matter, swallowing both throws and rejections. */
export function ignoreFailure(operation: () => unknown): void {
  try {
    void Promise.resolve(operation()).catch(() => undefined)
  } catch {
    // A synchronous throw is as unimportant as a rejection here.
  }
}
