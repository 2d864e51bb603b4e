// The fake service's in-memory data: a small, believable account set that tests extend
// through the control API. Every record uses the wire names of the real API.

export const DEFAULT_PASSWORD = 'correct horse battery'

const iso = (minutesAgo) => new Date(Date.now() - minutesAgo * 60_000).toISOString()

export function emptyState() {
  return {
    nextId: 100,
    users: [],
    tokens: new Map(),
    numbers: [],
    contacts: [],
    messages: [],
    calls: [],
    voicemails: [],
    config: {
      text_limit_enabled: 'true',
      text_limit_count: '50',
      text_limit_window_hours: '24',
      call_limit_enabled: 'true',
      call_limit_minutes: '30',
      burn_cooldown_enabled: 'true',
      burn_cooldown_hours: '12',
      burn_cost_enabled: 'false',
      burn_cost_cents: '0',
      ads_enabled: 'false',
      all_limits_enabled: 'true',
    },
    inviteCodes: [],
    telephony: { available: true, mode: 'fake', simulated: true, message: '' },
    readiness: {
      provider: 'fake',
      mode: 'test',
      provisioning_available: true,
      simulated: true,
      message: 'Fake carrier for end-to-end tests.',
      checks: { credentials: 'ready', webhooks: 'simulated' },
    },
    /** Carrier states of outbound calls by call id, as `voice.status` reports them. */
    callStatus: new Map(),
    /** Incoming calls by provider call id. */
    incoming: new Map(),
  }
}

export function takeId(state) {
  state.nextId += 1
  return state.nextId
}

function withDefaults(state, kind, record) {
  const id = record.id ?? takeId(state)
  const user = record.username ? state.users.find((u) => u.username === record.username) : state.users[0]
  const userId = record.user_id ?? user?.id
  const number = state.numbers.find((n) => n.user_id === userId && n.status === 'active')
  const owned = { id, user_id: userId }
  switch (kind) {
    case 'users':
      return {
        id,
        username: record.username,
        password: record.password ?? DEFAULT_PASSWORD,
        is_admin: record.is_admin ?? false,
        created_at: record.created_at ?? iso(60 * 24 * 30),
      }
    case 'numbers':
      return {
        ...owned,
        phone_number: record.phone_number,
        provider: 'fake',
        provider_number_id: `PN${id}`,
        provider_status: 'ready',
        status: 'active',
        leased_at: iso(60 * 24 * 3),
        released_at: null,
        ...record,
      }
    case 'contacts':
      return { ...owned, created_at: iso(60), ...record }
    case 'messages':
      return {
        ...owned,
        number_id: number?.id,
        direction: 'inbound',
        timestamp: iso(5),
        read_at: null,
        provider: 'fake',
        provider_message_id: `SM${id}`,
        provider_status: record.direction === 'outbound' ? 'delivered' : 'received',
        ...record,
      }
    case 'calls':
      return {
        ...owned,
        number_id: number?.id,
        direction: 'outbound',
        duration_seconds: 0,
        provider_status: 'completed',
        started_at: iso(30),
        ended_at: iso(29),
        ...record,
      }
    case 'voicemails':
      return { ...owned, received_at: iso(15), duration_seconds: 12, read_at: null, ...record }
    case 'inviteCodes':
      return { id, code: record.code ?? `INV-FAKE${String(id).padStart(4, '0')}`, used_by: null, ...record }
    default:
      throw new Error(`unknown record kind: ${kind}`)
  }
}

export const SEEDABLE = ['users', 'numbers', 'contacts', 'messages', 'calls', 'voicemails', 'inviteCodes']

/** Adds records (users first, so later kinds can name their owner by `username`). */
export function seed(state, data) {
  const added = {}
  for (const kind of SEEDABLE) {
    for (const record of data[kind] ?? []) {
      const { omit = [], ...given } = record
      const full = withDefaults(state, kind, given)
      // A record the service sends without some of its fields.
      for (const field of omit) delete full[field]
      // Wire records never carry the owner's name; it only picks the owner here.
      if (kind !== 'users') delete full.username
      state[kind].push(full)
      ;(added[kind] ??= []).push(full.id)
    }
  }
  if (data.config) Object.assign(state.config, data.config)
  if (data.telephony) Object.assign(state.telephony, data.telephony)
  if (data.readiness) Object.assign(state.readiness, data.readiness)
  return added
}

/** What a fresh fake service holds: one member with a number and a conversation, one operator. */
export function defaultState() {
  const state = emptyState()
  seed(state, {
    users: [{ username: 'river' }, { username: 'ops', is_admin: true }],
    numbers: [{ username: 'river', phone_number: '+13125550100' }],
    contacts: [{ username: 'river', name: 'Mara Quill', phone_number: '+13125550142' }],
    messages: [
      { username: 'river', remote_number: '+13125550142', direction: 'outbound', body: 'Are we still on for Friday?', timestamp: iso(20), read_at: iso(20) },
      { username: 'river', remote_number: '+13125550142', direction: 'inbound', body: 'Yes, see you at six.', timestamp: iso(10) },
    ],
    inviteCodes: [{ code: 'INV-FAKE0001' }],
  })
  return state
}
