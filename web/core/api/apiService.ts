import type {
  AccessCode,
  AdminDashboard,
  AdminNumber,
  AdminUser,
  AvailableNumber,
  BurnResult,
  CallStatus,
  ConfigEntry,
  IncomingCallStatus,
  NumberStatus,
  OutboundCallTicket,
  ProviderReadiness,
  VoiceToken,
} from '../records'
import {
  readCallRecord,
  readContact,
  readConversation,
  readListMember,
  readMessage,
  readVoicemail,
  UNREADABLE_ANSWER,
} from '../recordReaders'
import type { ApiServiceClient, SessionResult, SignInResult } from '../service'
import { tokenStore } from '../storage'
import { subscribeEvents } from './events'
import { recordingUrl } from './recording'
import { request } from './request'

export const PREVIEW_DISABLED = 'Public preview is disabled for this build.'
export const RESET_PREVIEW_ONLY = 'Reset is available only in preview mode.'

const get = <T>(path: string) => request<T>(path)
const remove = <T>(path: string) => request<T>(path, { method: 'DELETE' })
const post = <T>(path: string, body?: object) =>
  request<T>(path, { method: 'POST', body: body === undefined ? undefined : JSON.stringify(body) })
const put = <T>(path: string, body: object) => request<T>(path, { method: 'PUT', body: JSON.stringify(body) })

// Each record of a list is read on arrival; unreadable ones are left out.
async function contactList() {
  return { contacts: readListMember(await get<unknown>('/api/contacts'), 'contacts', readContact) }
}

async function createContact(name: string, phone_number: string) {
  const body = await post<{ contact?: unknown }>('/api/contacts', { name, phone_number })
  const contact = readContact(body.contact)
  if (!contact) throw new Error(UNREADABLE_ANSWER)
  return { contact }
}

async function conversationList() {
  const body = await get<unknown>('/api/messages/conversations')
  return { conversations: readListMember(body, 'conversations', readConversation) }
}

async function conversation(remote_number: string) {
  const body = await get<unknown>(`/api/messages/conversation/${encodeURIComponent(remote_number)}`)
  return { messages: readListMember(body, 'messages', readMessage) }
}

async function callHistory() {
  return { calls: readListMember(await get<unknown>('/api/voice/history'), 'calls', readCallRecord) }
}

async function voicemailList() {
  const body = await get<{ unread?: unknown }>('/api/voicemails')
  const voicemails = readListMember(body, 'voicemails', readVoicemail)
  // The count is the service's own; a missing one is counted from the list.
  const unread =
    typeof body.unread === 'number' && Number.isFinite(body.unread)
      ? body.unread
      : voicemails.filter((voicemail) => voicemail.read_at === null).length
  return { voicemails, unread }
}

async function dashboard(): Promise<AdminDashboard> {
  // All six at once; the first failure fails the whole console.
  const [config, users, numbers, stats, codes, readiness] = await Promise.all([
    get<{ config: ConfigEntry[] }>('/api/admin/config'),
    get<{ users: AdminUser[] }>('/api/admin/users'),
    get<{ numbers: AdminNumber[] }>('/api/admin/numbers'),
    get<{ stats: Record<string, number> }>('/api/admin/stats'),
    get<{ invite_codes: AccessCode[] }>('/api/admin/codes'),
    get<ProviderReadiness>('/api/admin/provider/readiness'),
  ])
  return { config: config.config, users: users.users, numbers: numbers.numbers, stats: stats.stats, codes, readiness }
}

/** The service client that talks to the REST API at the API origin. */
export function createApiService({ publicPreviewEnabled }: { publicPreviewEnabled: boolean }): ApiServiceClient {
  return {
    mode: 'api',
    publicPreviewEnabled,
    auth: {
      session: () => get<SessionResult>('/api/auth/me'),
      login: (username, password) => post<SignInResult>('/api/auth/login', { username, password }),
      register: (username, password, invite_code) =>
        post<SignInResult>('/api/auth/register', { username, password, invite_code }),
      enterPreview: () => Promise.reject(new Error(PREVIEW_DISABLED)),
      logout: async () => tokenStore.clear(),
    },
    numbers: {
      mine: () => get<NumberStatus>('/api/numbers/mine'),
      search: (area_code) =>
        get<{ numbers: AvailableNumber[] }>(`/api/numbers/search?area_code=${encodeURIComponent(area_code)}`),
      order: (phone_number) => post('/api/numbers/order', { phone_number }),
      burn: () => post<BurnResult>('/api/numbers/burn'),
      release: () => post<BurnResult>('/api/numbers/release'),
    },
    contacts: {
      list: contactList,
      create: ({ name, phone_number }) => createContact(name, phone_number),
    },
    messages: {
      conversations: conversationList,
      conversation,
      send: (to, body) => post('/api/messages/send', { to, body }),
    },
    voice: {
      token: () => post<VoiceToken>('/api/voice/token'),
      start: (to) => post<OutboundCallTicket>('/api/voice/calls', { to }),
      status: (callId) => get<{ call: CallStatus }>(`/api/voice/calls/${callId}`),
      declineIncoming: (provider_call_id) => post('/api/voice/incoming/decline', { provider_call_id }),
      incomingStatus: (providerCallId) =>
        get<IncomingCallStatus>(`/api/voice/incoming/status?provider_call_id=${encodeURIComponent(providerCallId)}`),
      history: callHistory,
      hangup: ({ call_id, provider_call_id, duration_seconds, remote_number }) =>
        post('/api/voice/hangup', { call_id, provider_call_id, duration_seconds, remote_number }),
    },
    voicemails: {
      list: voicemailList,
      markRead: (id) => post(`/api/voicemails/${id}/read`),
      remove: (id) => remove(`/api/voicemails/${id}`),
      audio: (id) => recordingUrl(id),
    },
    events: { subscribe: subscribeEvents },
    admin: {
      dashboard,
      updateConfig: (key, value) => put('/api/admin/config', { values: { [key]: value } }),
      generateCodes: () => post('/api/admin/invite-codes/generate', { count: 5 }),
    },
    preview: {
      reset: () => Promise.reject(new Error(RESET_PREVIEW_ONLY)),
    },
  }
}
