import type { Contact, NumberStatus, PhoneNumber, User } from '../records'
import type { SessionContextValue } from '../shell/context'
import type { Overrides } from './fakeService'

// The records the unit tests share. Tests that depend on a value say so by passing it.

export const member: User = { id: 7, username: 'river', is_admin: false, created_at: '2025-01-01T00:00:00Z' }
export const operator: User = { ...member, id: 1, username: 'ops', is_admin: true }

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

type StatusChanges = { [Field in keyof NumberStatus]?: NumberStatus[Field] extends object | null ? Partial<NonNullable<NumberStatus[Field]>> | null : NumberStatus[Field] }

/**
 * A member's number status: an active number, live telephony, room left in both allowances.
 * A field given changes that part of it (`number: null` for a member without a number,
 * `telephony: { available: false }` for calling that is down); `config`, the service's settings,
 * is replaced whole.
 */
export function numberStatus(changes: StatusChanges = {}): NumberStatus {
  const base: NumberStatus = {
    number: activeNumber,
    number_operation: null,
    text_usage: { allowed: true, used: 2, limit: 5, remaining: 3 },
    call_usage: { allowed: true, minutes_used: 13.1, minutes_limit: 30, minutes_remaining: 16.9 },
    cooldown: { allowed: true, cooldown_seconds: 0, preview_bypass: false },
    config: { burn_cooldown_hours: '12', ads_enabled: 'false' },
    telephony: { available: true, mode: 'live', simulated: false, message: '' },
  }
  const status: Record<string, unknown> = { ...base }
  for (const [field, value] of Object.entries(changes)) {
    const current = status[field]
    const replaces = field === 'config' || value === null || current === null || typeof value !== 'object'
    status[field] = replaces ? value : { ...(current as object), ...value }
  }
  return status as unknown as NumberStatus
}

export function contact(id: number, name: string, phone_number: string): Contact {
  return { id, name, phone_number, created_at: '2025-03-01T10:00:00Z' }
}

/**
 * The reads the frame makes on every screen for unread counts and the names in notifications
 * (voicemails, contacts, and conversations once there is a number), answered with nothing, for
 * tests of the shell that are not about them.
 */
export const frameReads = {
  contacts: { list: async () => ({ contacts: [] }) },
  voicemails: { list: async () => ({ voicemails: [], unread: 0 }) },
  messages: { conversations: async () => ({ conversations: [] }) },
} satisfies Overrides

/** The session of the signed-in `member`, outside the preview, with actions that do nothing. */
export const signedInSession: SessionContextValue = {
  user: member,
  loading: false,
  isPreview: false,
  publicPreviewEnabled: false,
  login: async () => undefined,
  enterPreview: async () => undefined,
  resetPreview: async () => undefined,
  logout: async () => undefined,
}
