import { createContext, useContext } from 'react'
import type {
  AdminDashboard,
  AvailableNumber,
  BurnResult,
  CallRecord,
  Contact,
  Conversation,
  HangupReport,
  IncomingCallStatus,
  CallStatus,
  Message,
  NumberStatus,
  OutboundCallTicket,
  ServerEvent,
  User,
  VoiceToken,
  Voicemail,
} from './records'
import type { RuntimeMode } from './runtimeMode'

export interface SessionResult {
  user: User | null
}
export interface SignInResult {
  token?: string
  user: User
}
export type Ok = { ok: boolean; [field: string]: unknown }

/** The voice operations both services offer; the preview never authorises carrier calls. */
export interface VoiceOperations {
  token(): Promise<VoiceToken>
  history(): Promise<{ calls: CallRecord[] }>
  hangup(report: HangupReport): Promise<unknown>
}

export interface CarrierVoiceOperations extends VoiceOperations {
  start(to: string): Promise<OutboundCallTicket>
  status(callId: string | number): Promise<{ call: CallStatus }>
  declineIncoming(providerCallId: string): Promise<unknown>
  incomingStatus(providerCallId: string): Promise<IncomingCallStatus>
}

interface ServiceGroups<Voice extends VoiceOperations> {
  auth: {
    session(): Promise<SessionResult>
    /** The session when it is known without asking anyone (the preview's is local data), so the first screen need not wait. */
    knownSession?(): SessionResult | undefined
    login(username: string, password: string): Promise<SignInResult>
    register(username: string, password: string, invite_code: string): Promise<SignInResult>
    enterPreview(options?: { persist?: boolean }): Promise<{ user: User }>
    logout(): Promise<void>
  }
  numbers: {
    mine(): Promise<NumberStatus>
    search(area_code: string): Promise<{ numbers: AvailableNumber[] }>
    order(phone_number: string): Promise<unknown>
    burn(): Promise<BurnResult>
    release(): Promise<BurnResult>
  }
  contacts: {
    list(): Promise<{ contacts: Contact[] }>
    create(input: { name: string; phone_number: string }): Promise<{ contact: Contact }>
  }
  messages: {
    conversations(): Promise<{ conversations: Conversation[] }>
    conversation(remote_number: string): Promise<{ messages: Message[] }>
    send(to: string, body: string): Promise<unknown>
  }
  voice: Voice
  voicemails: {
    list(): Promise<{ voicemails: Voicemail[]; unread: number }>
    markRead(id: number): Promise<unknown>
    remove(id: number): Promise<unknown>
    /** An object URL of the recording; the caller revokes it. */
    audio(id: number): Promise<string>
  }
  events: {
    /** Returns the function that ends the subscription. */
    subscribe(handler: (event: ServerEvent) => void): () => void
  }
  admin: {
    dashboard(): Promise<AdminDashboard>
    updateConfig(key: string, value: string | boolean): Promise<unknown>
    generateCodes(kind: 'invite'): Promise<unknown>
  }
  preview: {
    reset(): Promise<{ user: User }>
  }
}

export interface ApiServiceClient extends ServiceGroups<CarrierVoiceOperations> {
  mode: 'api'
  publicPreviewEnabled: boolean
}

export interface PreviewServiceClient extends ServiceGroups<VoiceOperations> {
  mode: 'preview'
  publicPreviewEnabled: true
}

/** The one object through which screens reach the service (or the preview's fictional data). */
export type ServiceClient = ApiServiceClient | PreviewServiceClient

export type { RuntimeMode }

const ServiceContext = createContext<ServiceClient | null>(null)
export const ServiceProvider = ServiceContext.Provider

export function useService(): ServiceClient {
  const service = useContext(ServiceContext)
  if (!service) throw new Error('useService must be used inside a ServiceProvider')
  return service
}
