import { createStateStore, initialVoiceState, type VoiceEngine, type VoiceState, type VoiceStateCore } from '../voiceState'
import { appendDebugLine, debugLine, relayHostOfToken, renderLogValue, sdkLoggerAdapter, voiceDebugRequested } from './debugLog'
import { SDK_TIME_LIMIT_MS, messageOf, restartWatcher, type EngineContext, type EngineServiceOps } from './context'
import { answerOffer, declineOffer, offerIncomingCall, startIncomingWatch } from './inbound'
import { hangupCall, placeCall, startCarrierPoll, toggleCallMute } from './outbound'
import { endSdkCall, ignoreFailure, type LoadVoiceSdk, type SdkClient, type SdkConnectOptions } from './sdk'

export interface VoiceEngineOptions {
  service: EngineServiceOps
  loadSdk: LoadVoiceSdk
  /** The microphone request; null when the browser offers none. Defaults to the page's media devices. */
  getMicrophone?: ((constraints: MediaStreamConstraints) => Promise<MediaStream>) | null
  /** Whether the page is hidden now. Defaults to the document's visibility. */
  isHidden?: () => boolean
  /** Whether the voice debug log is on. Defaults to ?voice_debug=1 in the page address. */
  debugEnabled?: boolean
}

function pageMicrophone(): VoiceEngineOptions['getMicrophone'] {
  const devices = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices
  return devices?.getUserMedia ? (constraints) => devices.getUserMedia(constraints) : null
}

function derive(core: VoiceStateCore, debugEnabled: boolean): VoiceState {
  const offered = core.incomingCall?.parameters
  const active = core.activeCall?.parameters
  return {
    ...core,
    incomingNumber: offered?.From || offered?.To || 'Unknown',
    activeNumber: active?.To || active?.From || 'Unknown',
    debugEnabled,
  }
}

/** An attempt that outlived the engine's life (torn down while it waited). */
class Superseded extends Error {}

function within<T>(promise: Promise<T>, message: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), SDK_TIME_LIMIT_MS)
  })
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer))
}

/** The voice engine of the API mode: registration, calls both ways, and the watchers that follow them. */
export function createVoiceEngine(options: VoiceEngineOptions): VoiceEngine {
  const debugEnabled = options.debugEnabled ?? voiceDebugRequested()
  const getMicrophone = options.getMicrophone === undefined ? pageMicrophone() : options.getMicrophone
  const isHidden = options.isHidden ?? (() => typeof document !== 'undefined' && document.visibilityState === 'hidden')
  const store = createStateStore<VoiceState>(derive(initialVoiceState(false), debugEnabled), (s) => derive(s, debugEnabled))

  function record(event: string, detail?: string) {
    if (!debugEnabled) return
    const line = debugLine(event, detail)
    store.set((s) => ({ ...s, debugEvents: appendDebugLine(s.debugEvents, line) }))
  }

  const ctx: EngineContext = {
    ops: options.service,
    setState: store.set,
    getState: store.get,
    debug(event, detail) {
      // Failure texts come from the service, the SDK or the browser and may quote what they were sent.
      record(event, detail !== undefined && event.endsWith('error') ? renderLogValue(detail) : detail)
    },
    registered: false,
    client: null,
    tokenCallerNumber: '',
    active: null,
    incoming: null,
    carrierPoll: { generation: 0, timer: undefined },
    incomingWatch: { generation: 0, timer: undefined },
  }
  let microphone: MediaStream | null = null
  let attempt: Promise<boolean> | null = null
  let lastRegistrationError = ''
  // Advanced by teardown, so that an attempt still running for an ended life lets go of what it obtained.
  let life = 0

  function releaseMicrophone() {
    microphone?.getTracks().forEach((track) => track.stop())
    microphone = null
  }

  async function register(): Promise<boolean> {
    const myLife = life
    const ended = () => myLife !== life
    let stream: MediaStream | null = null
    let client: SdkClient | null = null
    ctx.setState((s) => ({ ...s, registering: true, error: '', status: 'registering' }))
    try {
      ctx.debug('microphone:request')
      if (!getMicrophone) throw new Error('This browser does not provide microphone access for calls.')
      stream = await getMicrophone({ audio: true, video: false })
      // Held, not sending: the SDK opens its own tracks for each call.
      stream.getAudioTracks().forEach((track) => (track.enabled = false))
      if (ended()) throw new Superseded()
      microphone = stream
      ctx.debug('microphone:approved')

      ctx.debug('token:request')
      const token = await ctx.ops.token()
      if (ended()) throw new Superseded()
      ctx.debug('token:received', `relay=${relayHostOfToken(token.token)}`)
      ctx.tokenCallerNumber = token.caller_number

      const earlier = ctx.client
      if (earlier) {
        ctx.client = null
        await earlier.disconnect().catch(() => undefined)
      }
      ctx.debug('socket:connecting')
      const sdk = await options.loadSdk()
      const connectOptions: SdkConnectOptions = { token: token.token }
      if (debugEnabled) {
        connectOptions.logLevel = 'debug'
        // The adapter has rendered each argument already; its joined detail is kept whole.
        connectOptions.logger = sdkLoggerAdapter(record)
      }
      client = await within(sdk.connect(connectOptions), 'SignalWire connection timed out. Tap Enable calling to retry.')
      if (ended()) throw new Superseded()
      ctx.client = client
      ctx.debug('socket:connected')

      ctx.debug('subscriber:registering')
      await within(
        client.online({ incomingCallHandlers: { websocket: (notification) => offerIncomingCall(ctx, notification) } }),
        'SignalWire registration timed out. Tap Enable calling to retry.',
      )
      if (ended()) throw new Superseded()
      ctx.debug('subscriber:ready')

      ctx.registered = true
      lastRegistrationError = ''
      ctx.setState((s) => ({ ...s, ready: true, registering: false, callerNumber: token.caller_number, status: 'ready' }))
      return true
    } catch (error) {
      // Nothing of a failed attempt survives but its message.
      const failedClient = client
      if (failedClient) ignoreFailure(() => failedClient.disconnect())
      stream?.getTracks().forEach((track) => track.stop())
      if (ended()) return false
      ctx.client = null
      microphone = null
      const message = messageOf(error) || 'Calling is unavailable'
      ctx.debug('connection:error', message)
      ctx.registered = false
      lastRegistrationError = message
      ctx.setState((s) => ({ ...s, ready: false, registering: false, error: message, status: 'error' }))
      return false
    }
  }

  let prepared: Promise<unknown> | null = null

  function enableCalling(): Promise<boolean> {
    if (ctx.registered) return Promise.resolve(true)
    if (!attempt) {
      const current = register().finally(() => {
        if (attempt === current) attempt = null
      })
      attempt = current
    }
    return attempt
  }

  async function ensureRegistered() {
    if (ctx.registered) return
    const registered = await enableCalling()
    if (!registered || !ctx.registered) throw new Error(lastRegistrationError || 'Calling is unavailable')
  }

  return {
    getState: store.get,
    subscribe: store.subscribe,
    enableCalling,
    prepare() {
      if (!prepared) prepared = options.loadSdk().catch(() => (prepared = null))
    },
    dial: (number) => placeCall(ctx, number, ensureRegistered),
    answer: () => answerOffer(ctx),
    reject: () => declineOffer(ctx),
    hangup: () => hangupCall(ctx),
    toggleMute: () => toggleCallMute(ctx),
    // No output element is ever attached: the SDK plays the call on an element of its own.
    setOutputDevice: async () => undefined,
    reconcileCall() {
      if (isHidden()) return
      const callId = ctx.active?.parameters.InternalCallId
      if (callId !== undefined && callId !== null && callId !== '') startCarrierPoll(ctx, callId)
      if (ctx.incoming && ctx.ops.incomingStatus) startIncomingWatch(ctx, ctx.incoming)
    },
    teardown() {
      life += 1
      const call = ctx.active?.call
      if (call) ignoreFailure(() => endSdkCall(call))
      const invite = ctx.incoming?.invite
      if (invite) ignoreFailure(() => invite.reject())
      const client = ctx.client
      if (client) {
        ignoreFailure(() => client.offline())
        ignoreFailure(() => client.disconnect())
      }
      releaseMicrophone()
      restartWatcher(ctx.carrierPoll)
      restartWatcher(ctx.incomingWatch)
      Object.assign(ctx, { client: null, registered: false, active: null, incoming: null, tokenCallerNumber: '' })
      attempt = null
      lastRegistrationError = ''
      store.set((s) => ({ ...s, ...initialVoiceState(false), debugEvents: s.debugEvents }))
    },
  }
}

