import type { ApiServiceClient, PreviewServiceClient, ServiceClient } from '../../service'
import type { NumberStatus, User } from '../../records'

// A ServiceClient for the shell's own tests: every operation fails loudly unless the test
// gives it an answer, so a call the shell should not make shows up as a failure.

type Overrides = {
  [Group in keyof ApiServiceClient]?: ApiServiceClient[Group] extends object ? Partial<ApiServiceClient[Group]> : never
}

function unexpected(name: string) {
  return () => Promise.reject(new Error(`unexpected call: ${name}`))
}

function group<T extends object>(name: string, names: string[], overrides: Partial<T> = {}): T {
  const fallbacks = Object.fromEntries(names.map((op) => [op, unexpected(`${name}.${op}`)]))
  return { ...fallbacks, ...overrides } as T
}

export function fakeService(mode: 'api' | 'preview', overrides: Overrides = {}, publicPreviewEnabled = mode === 'preview'): ServiceClient {
  const client = {
    mode,
    publicPreviewEnabled,
    auth: group('auth', ['session', 'login', 'register', 'enterPreview', 'logout'], overrides.auth),
    numbers: group('numbers', ['mine', 'search', 'order', 'burn', 'release'], overrides.numbers),
    contacts: group('contacts', ['list', 'create'], overrides.contacts),
    messages: group('messages', ['conversations', 'conversation', 'send'], overrides.messages),
    voice: group('voice', ['token', 'history', 'hangup', 'start', 'status', 'declineIncoming', 'incomingStatus'], overrides.voice),
    voicemails: group('voicemails', ['list', 'markRead', 'remove', 'audio'], overrides.voicemails),
    events: { subscribe: () => () => undefined, ...overrides.events },
    admin: group('admin', ['dashboard', 'updateConfig', 'generateCodes'], overrides.admin),
    preview: group('preview', ['reset'], overrides.preview),
  }
  return client as unknown as ApiServiceClient | PreviewServiceClient
}

export const member: User = { id: 7, username: 'river', is_admin: false, created_at: '2024-05-01T10:00:00Z' }
export const operator: User = { ...member, id: 1, username: 'ops', is_admin: true }

export const numberStatus = {
  number: null,
  number_operation: null,
  text_usage: { allowed: true, used: 0, limit: 5, remaining: 5 },
  call_usage: { allowed: true, minutes_used: 0, minutes_limit: 30, minutes_remaining: 30 },
  cooldown: { allowed: true, cooldown_seconds: 0, preview_bypass: false },
  config: {},
  telephony: { available: true, mode: 'test', simulated: true, message: '' },
} as unknown as NumberStatus
