import { vi } from 'vitest'
import type { ApiServiceClient, PreviewServiceClient, ServiceClient } from '../../core/service'
import type { NumberStatus, PhoneNumber, User } from '../../core/records'

type DeepPartial<T> = { [K in keyof T]?: T[K] extends (...args: never[]) => unknown ? T[K] : DeepPartial<T[K]> }

function unused(name: string) {
  return vi.fn(async () => {
    throw new Error(`${name} was not expected in this test`)
  })
}

/** A service whose every operation fails loudly unless the test supplies it. */
export function fakeService(
  mode: 'api' | 'preview',
  overrides: DeepPartial<Omit<ApiServiceClient, 'mode' | 'publicPreviewEnabled'>> = {},
): ServiceClient {
  const groups: Record<string, Record<string, unknown>> = {
    auth: { session: unused('auth.session'), login: unused('auth.login'), register: unused('auth.register'), enterPreview: unused('auth.enterPreview'), logout: unused('auth.logout') },
    numbers: { mine: unused('numbers.mine'), search: unused('numbers.search'), order: unused('numbers.order'), burn: unused('numbers.burn'), release: unused('numbers.release') },
    contacts: { list: unused('contacts.list'), create: unused('contacts.create') },
    messages: { conversations: unused('messages.conversations'), conversation: unused('messages.conversation'), send: unused('messages.send') },
    voice: { token: unused('voice.token'), history: unused('voice.history'), hangup: unused('voice.hangup') },
    voicemails: { list: unused('voicemails.list'), markRead: unused('voicemails.markRead'), remove: unused('voicemails.remove'), audio: unused('voicemails.audio') },
    events: { subscribe: vi.fn(() => () => {}) },
    admin: { dashboard: unused('admin.dashboard'), updateConfig: unused('admin.updateConfig'), generateCodes: unused('admin.generateCodes') },
    preview: { reset: unused('preview.reset') },
  }
  for (const [group, operations] of Object.entries(overrides)) {
    Object.assign(groups[group], operations)
  }
  const service = { mode, publicPreviewEnabled: mode === 'preview', ...groups }
  return mode === 'api' ? (service as unknown as ApiServiceClient) : (service as unknown as PreviewServiceClient)
}

export const member: User = { id: 7, username: 'ada', is_admin: false, created_at: '2025-01-01T00:00:00Z' }

export const activeNumber: PhoneNumber = {
  id: 1,
  phone_number: '+13125550142',
  provider: 'carrier',
  provider_number_id: 'pn-1',
  provider_status: 'ready',
  status: 'active',
  leased_at: '2025-01-02T00:00:00Z',
  released_at: null,
}

/** A number status with an active number; pass fields to change it. */
export function numberStatus(changes: Partial<NumberStatus> = {}): NumberStatus {
  return {
    number: activeNumber,
    number_operation: null,
    text_usage: { allowed: true, used: 2, limit: 5, remaining: 3 },
    call_usage: { allowed: true, minutes_used: 13.1, minutes_limit: 30, minutes_remaining: 16.9 },
    cooldown: { allowed: true, cooldown_seconds: 0, preview_bypass: false },
    config: { burn_cooldown_hours: '12', ads_enabled: 'false' },
    telephony: { available: true, mode: 'live', simulated: false, message: '' },
    ...changes,
  }
}
