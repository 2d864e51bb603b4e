import { createStateStore, initialVoiceState, type VoiceEngine, type VoiceState, type VoiceStateCore } from '../voiceState'
import { appendDebugLine, debugLine, relayHostOfToken, renderLogValue, sdkLoggerAdapter, voiceDebugRequested } from './debugLog'
import { SDK_TIME_LIMIT_MS, SESSION_END_SETTLE_MS, messageOf, restartWatcher, type EngineContext, type EngineServiceOps } from './context'
import { answerOffer, declineOffer, offerIncomingCall, startIncomingWatch } from './inbound'
import { CALL_MEDIA, hangupCall, placeCall, startCarrierPoll, toggleCallMute } from './outbound'
import { endSdkCall, ignoreFailure, type LoadVoiceSdk, type SdkCall, type SdkClient, type SdkConnectOptions } from './sdk'
import { DEFAULT_OUTPUT, localSpeakerChoice, type SpeakerChoiceStore } from '../speaker/speakerChoice'
import { createToneSender, routeCallAudio } from './callAudio'
import { onDroppedRecords } from '../../core/droppedRecords'
import { browserMicrophone, callAudio, type MicrophoneSource } from './devices'
import { followMicrophoneChoice } from './microphoneSwitch'
import type { onWake } from '../../core/wake'
import { publishedStatus } from './callEvents'
import { LastingFailure, isLastingFailure, retryingMessage, stoppedMessage } from './reRegistration'
import { createRegistrationKeeper } from './registrationKeeper'
import { HELD_MICROPHONE, microphoneGrantKept } from './heldMicrophone'

export interface VoiceEngineOptions {
  service: EngineServiceOps
  loadSdk: LoadVoiceSdk
  /** The microphone request; null when the browser offers none. Defaults to the page's media devices. */
  getMicrophone?: ((constraints: MediaStreamConstraints) => Promise<MediaStream>) | null
  /** Whether the page is hidden now. Defaults to the document's visibility. */
  isHidden?: () => boolean
  /** Whether the voice debug log is on. Defaults to ?voice_debug=1 in the page address. */
  debugEnabled?: boolean
  /** Where the chosen speaker is remembered. Defaults to local storage. */
  speakerChoice?: SpeakerChoiceStore
  /** The microphone the member chose for calls. Defaults to this browser's choice. */
  microphone?: MicrophoneSource
  /** Why this window cannot call (empty when it can); such a window never registers. Defaults to able. */
  unsupportedReason?: () => string
  /** Signs that the connection may have died (network, sleep, the host's resume). Defaults to the page's. */
  wakeSigns?: typeof onWake
  /** Whether the browser is online. Defaults to the page's navigator. */
  isOnline?: () => boolean
  /** Whether the microphone grant lasts without a held stream. Defaults to the page's permission. */
  microphoneGrantKept?: () => Promise<boolean>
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

const REGISTRATION_TIMED_OUT = 'SignalWire registration timed out. Tap Enable calling to retry.'

/** Waits for `work`, but no longer than `ms`; its outcome does not matter. */
function settled(work: Promise<unknown>[], ms: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined
  const cap = new Promise<void>((resolve) => (timer = setTimeout(resolve, ms)))
  return Promise.race([Promise.allSettled(work).then(() => undefined), cap]).finally(() => clearTimeout(timer))
}

/** Runs a provider operation whose outcome does not matter, as a promise that never rejects. */
function quietly(operation: () => Promise<unknown>): Promise<unknown> {
  try {
    return operation().catch(() => undefined)
  } catch {
    return Promise.resolve()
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

  // Records a list left out, counted where the member's call and voicemail lists are debugged.
  const stopDroppedLog = debugEnabled
    ? onDroppedRecords((kind, dropped, total) => record('records:dropped', `${dropped} of ${total} ${kind}`))
    : () => undefined

  const microphoneChoice = options.microphone ?? browserMicrophone
  const grantKept = options.microphoneGrantKept ?? microphoneGrantKept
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
    async callMedia() {
      return { ...CALL_MEDIA, audio: callAudio(await microphoneChoice.settle()) }
    },
  }
  const speakerChoice = options.speakerChoice ?? localSpeakerChoice
  const sendDigits = createToneSender(() => ctx.active?.call)
  // Each new call starts on the speaker the member chose last; one that is gone leaves the default.
  let routedCall: SdkCall | null = null
  // While a call runs, a new microphone choice moves it to that input.
  let stopFollowing = () => undefined as void
  store.subscribe(() => {
    const call = ctx.active?.call ?? null
    if (call === routedCall) return
    routedCall = call
    stopFollowing()
    stopFollowing = call ? followMicrophoneChoice(call, microphoneChoice, ctx.debug) : () => undefined
    const chosen = speakerChoice.read()
    if (call && chosen !== DEFAULT_OUTPUT) ignoreFailure(() => routeCallAudio(call, chosen))
  })
  let microphone: MediaStream | null = null
  let attempt: Promise<boolean> | null = null
  let lastRegistrationError = ''
  let lastFailureLasting = false
  // Advanced by teardown, so that an attempt still running for an ended life lets go of what it obtained.
  let life = 0

  function releaseMicrophone() {
    microphone?.getTracks().forEach((track) => track.stop())
    microphone = null
  }

  const keeper = createRegistrationKeeper({
    ctx,
    releaseMicrophone,
    wakeSigns: options.wakeSigns,
    isOnline: options.isOnline,
    async renew() {
      const registered = await registerOnce(true)
      return registered ? 'registered' : lastFailureLasting ? 'stop' : 'retry'
    },
  })

  /** `renewal`: calling was on and lost its registration; the member did not ask for this try. */
  async function register(renewal: boolean): Promise<boolean> {
    const myLife = life
    const ended = () => myLife !== life
    let stream: MediaStream | null = null
    let client: SdkClient | null = null
    // A renewal keeps the message of the try before until this one ends.
    ctx.setState((s) =>
      renewal
        ? { ...s, registering: true, reconnecting: true, status: publishedStatus(ctx, 'reconnecting') }
        : { ...s, registering: true, error: '', status: 'registering' },
    )
    try {
      const unsupported = options.unsupportedReason?.() ?? ''
      if (unsupported) throw new LastingFailure(unsupported)
      ctx.debug('microphone:request')
      if (!getMicrophone) throw new LastingFailure('This browser does not provide microphone access for calls.')
      stream = await getMicrophone(HELD_MICROPHONE)
      // Held, not sending: the SDK opens its own tracks for each call.
      stream.getAudioTracks().forEach((track) => (track.enabled = false))
      if (ended()) throw new Superseded()
      if (await grantKept().catch(() => false)) {
        // The microphone is there and allowed; nothing needs it until a call asks for its own.
        stream.getTracks().forEach((track) => track.stop())
        stream = null
      }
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
      const confirmation = await within(
        client.online({ incomingCallHandlers: { websocket: (notification) => offerIncomingCall(ctx, notification) } }),
        REGISTRATION_TIMED_OUT,
      )
      if (ended()) throw new Superseded()
      // The SDK gives up on a silent relay after 10 s and resolves with nothing: no call could arrive.
      if (confirmation === undefined || confirmation === null) throw new Error(REGISTRATION_TIMED_OUT)
      ctx.debug('subscriber:ready')

      ctx.registered = true
      lastRegistrationError = ''
      lastFailureLasting = false
      keeper.registered(client)
      ctx.setState((s) => ({
        ...s,
        ready: true,
        registering: false,
        reconnecting: false,
        callerNumber: token.caller_number,
        // A call lost with the old connection still says so while the dock shows it.
        error: renewal && ctx.active?.status === 'lost' ? s.error : '',
        status: renewal ? publishedStatus(ctx, 'ready') : 'ready',
      }))
      return true
    } catch (error) {
      // Nothing of a failed attempt survives but its message.
      const failedClient = client
      if (failedClient) ignoreFailure(() => failedClient.disconnect({ retry: true }))
      stream?.getTracks().forEach((track) => track.stop())
      if (ended()) return false
      ctx.client = null
      microphone = null
      const message = messageOf(error) || 'Calling is unavailable'
      ctx.debug('connection:error', message)
      ctx.registered = false
      lastRegistrationError = message
      lastFailureLasting = isLastingFailure(error)
      if (renewal && !lastFailureLasting) {
        // Calling keeps trying by itself; the screens say why it is not back yet.
        ctx.setState((s) => ({ ...s, ready: false, registering: false, reconnecting: true, error: retryingMessage(message), status: publishedStatus(ctx, 'reconnecting') }))
        return false
      }
      if (renewal) keeper.giveUp()
      ctx.setState((s) => ({
        ...s,
        ready: false,
        registering: false,
        reconnecting: false,
        error: renewal ? stoppedMessage(message) : message,
        status: renewal ? publishedStatus(ctx, 'error') : 'error',
      }))
      return false
    }
  }

  let prepared: Promise<unknown> | null = null

  /** One registration at a time, whoever asks for it. */
  function registerOnce(renewal: boolean): Promise<boolean> {
    if (ctx.registered) return Promise.resolve(true)
    if (!attempt) {
      const current = register(renewal).finally(() => {
        if (attempt === current) attempt = null
      })
      attempt = current
    }
    return attempt
  }

  function enableCalling(): Promise<boolean> {
    return registerOnce(false)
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
    async setOutputDevice(deviceId) {
      speakerChoice.write(deviceId)
      const call = ctx.active?.call
      if (call) await routeCallAudio(call, deviceId)
    },
    sendDigits,
    reconcileCall() {
      if (isHidden()) return
      const callId = ctx.active?.parameters.InternalCallId
      if (callId !== undefined && callId !== null && callId !== '') startCarrierPoll(ctx, callId)
      if (ctx.incoming && ctx.ops.incomingStatus) startIncomingWatch(ctx, ctx.incoming)
    },
    teardown() {
      life += 1
      stopDroppedLog()
      // The relay hears the hang-up, the refusal and the offline request before the socket
      // closes: a disconnect first would make the SDK refuse them and leave the far end ringing.
      const call = ctx.active?.call
      const invite = ctx.incoming?.invite
      const client = ctx.client
      const farewell: Promise<unknown>[] = []
      if (call) farewell.push(quietly(() => endSdkCall(call)))
      if (invite) farewell.push(quietly(() => invite.reject()))
      if (client) farewell.push(quietly(() => client.offline()))
      const left = settled(farewell, SESSION_END_SETTLE_MS).then(() => {
        if (client) ignoreFailure(() => client.disconnect())
      })
      keeper.stop()
      releaseMicrophone()
      restartWatcher(ctx.carrierPoll)
      restartWatcher(ctx.incomingWatch)
      Object.assign(ctx, { client: null, registered: false, active: null, incoming: null, tokenCallerNumber: '' })
      attempt = null
      lastRegistrationError = ''
      store.set((s) => ({ ...s, ...initialVoiceState(false), debugEvents: s.debugEvents }))
      return left
    },
  }
}

