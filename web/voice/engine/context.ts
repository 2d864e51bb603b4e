import type { CallStatus, IncomingCallStatus, OutboundCallTicket, VoiceToken } from '../../core/records'
import type { LiveCall, VoiceState } from '../voiceState'
import type { CallMediaParams, SdkClient } from './sdk'

/** The service's voice operations the engine is given; the last three may be missing. */
export interface EngineServiceOps {
  token(): Promise<VoiceToken>
  start(to: string): Promise<OutboundCallTicket>
  status?(callId: string | number): Promise<{ call: CallStatus }>
  declineIncoming?(providerCallId: string): Promise<unknown>
  incomingStatus?(providerCallId: string): Promise<IncomingCallStatus>
}

/** A repeating check: starting or stopping it advances the generation, so a pending run of an earlier loop does nothing. */
export interface Watcher {
  generation: number
  timer: ReturnType<typeof setTimeout> | undefined
}

export function restartWatcher(watcher: Watcher): number {
  watcher.generation += 1
  clearTimeout(watcher.timer)
  watcher.timer = undefined
  return watcher.generation
}

/** The engine's private fields, shared by its parts. The engine acts on these, never on the published copies. */
export interface EngineContext {
  ops: EngineServiceOps
  setState(update: (latest: VoiceState) => VoiceState): void
  getState(): VoiceState
  debug(event: string, detail?: string): void
  registered: boolean
  client: SdkClient | null
  tokenCallerNumber: string
  active: LiveCall | null
  incoming: LiveCall | null
  carrierPoll: Watcher
  incomingWatch: Watcher
  /** The media of the next call, with the microphone the member chose. */
  callMedia(): Promise<CallMediaParams>
}

export function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message
  if (error && typeof error === 'object' && 'message' in error) return String((error as { message: unknown }).message ?? '')
  return typeof error === 'string' ? error : ''
}

export const CARRIER_POLL_INTERVAL_MS = 1000
export const CARRIER_POLL_IDLE_LIMIT = 15
export const INCOMING_WATCH_INTERVAL_MS = 1000
export const INCOMING_DEADLINE_MS = 30_000
export const SDK_TIME_LIMIT_MS = 15_000
/** How long ending the session waits for the provider to confirm the hang-up and offline request. */
export const SESSION_END_SETTLE_MS = 2_000
