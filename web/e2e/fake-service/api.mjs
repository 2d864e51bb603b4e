// The REST API of the fake service: every operation the client uses, answered from the
// in-memory state with the same paths, bodies and records as the real service.
import { relayToken } from '../relay-double/index.mjs'
import { takeId } from './state.mjs'

export class Refusal extends Error {
  constructor(status, detail) {
    super(typeof detail === 'string' ? detail : 'refused')
    this.status = status
    this.detail = detail
  }
}

const refuse = (status, detail) => {
  throw new Refusal(status, detail)
}

const publicUser = (user) => Object.fromEntries(Object.entries(user).filter(([key]) => key !== 'password'))
const own = (list, user) => list.filter((item) => item.user_id === user.id)
const activeNumber = (state, user) => state.numbers.find((n) => n.user_id === user.id && n.status === 'active') ?? null
const newestFirst = (key) => (a, b) => (a[key] < b[key] ? 1 : a[key] > b[key] ? -1 : 0)

function login(state, username, password) {
  const user = state.users.find((u) => u.username === username && u.password === password)
  if (!user) refuse(401, 'Invalid username or password')
  const token = `tok-${user.id}-${takeId(state)}`
  state.tokens.set(token, user.id)
  return { token, user: publicUser(user) }
}

function numberStatus(state, user) {
  const number = activeNumber(state, user)
  const texts = number ? own(state.messages, user).filter((m) => m.direction === 'outbound').length : 0
  const limit = Number(state.config.text_limit_count)
  return {
    number,
    number_operation: null,
    text_usage: { allowed: texts < limit, used: texts, limit, remaining: Math.max(0, limit - texts) },
    call_usage: { allowed: true, minutes_used: 0, minutes_limit: Number(state.config.call_limit_minutes), minutes_remaining: Number(state.config.call_limit_minutes) },
    cooldown: { allowed: true, cooldown_seconds: 0, preview_bypass: false },
    config: { ...state.config },
    telephony: { ...state.telephony },
  }
}

function conversations(state, user) {
  const number = activeNumber(state, user)
  if (!number) return []
  const byRemote = new Map()
  for (const m of state.messages.filter((m) => m.number_id === number.id)) {
    const entry = byRemote.get(m.remote_number) ?? { remote_number: m.remote_number, unread_count: 0, newest: m }
    if (m.timestamp >= entry.newest.timestamp) entry.newest = m
    if (m.direction === 'inbound' && !m.read_at) entry.unread_count += 1
    byRemote.set(m.remote_number, entry)
  }
  return [...byRemote.values()]
    .map(({ remote_number, unread_count, newest }) => ({ remote_number, unread_count, body: newest.body, timestamp: newest.timestamp, direction: newest.direction }))
    .sort(newestFirst('timestamp'))
}

function release(state, user, events) {
  const number = activeNumber(state, user)
  if (!number) return { already_released: true }
  Object.assign(number, { status: 'released', provider_status: 'released', released_at: new Date().toISOString() })
  events.emit({ type: 'number.released', number_id: number.id })
  return { released: true, preview_bypass: false }
}

function requireAdmin(user) {
  if (!user.is_admin) refuse(403, 'Admin access required')
}

/** [method, path pattern, needs a signed-in user, handler({state, user, body, params, query, events})] */
export const routes = [
  ['POST', /^\/api\/auth\/login$/, false, ({ state, body }) => login(state, body.username, body.password)],
  ['POST', /^\/api\/auth\/register$/, false, ({ state, body }) => {
    const code = state.inviteCodes.find((c) => c.code === body.invite_code && c.used_by === null)
    if (!code) refuse(400, 'Invite code is invalid or already used')
    if (state.users.some((u) => u.username === body.username)) refuse(400, 'Username is taken')
    const user = { id: takeId(state), username: body.username, password: body.password, is_admin: false, created_at: new Date().toISOString() }
    state.users.push(user)
    code.used_by = user.id
    return login(state, body.username, body.password)
  }],
  ['GET', /^\/api\/auth\/me$/, true, ({ user }) => ({ user: publicUser(user) })],

  ['GET', /^\/api\/numbers\/mine$/, true, ({ state, user }) => numberStatus(state, user)],
  ['GET', /^\/api\/numbers\/search$/, true, ({ query }) => {
    const area = query.get('area_code') ?? ''
    if (!/^\d{3}$/.test(area)) refuse(400, 'Enter a three-digit area code')
    const numbers = ['0101', '0117', '0132'].map((tail) => ({ phone_number: `+1${area}555${tail}`, locality: 'Fakeville', region: 'IL', features: ['sms', 'voice'] }))
    return { numbers }
  }],
  ['POST', /^\/api\/numbers\/order$/, true, ({ state, user, body }) => {
    if (activeNumber(state, user)) refuse(400, 'You already have an active number')
    const id = takeId(state)
    const number = { id, user_id: user.id, phone_number: body.phone_number, provider: 'fake', provider_number_id: `PN${id}`, provider_status: 'ready', status: 'active', leased_at: new Date().toISOString(), released_at: null }
    state.numbers.push(number)
    return { number }
  }],
  ['POST', /^\/api\/numbers\/burn$/, true, ({ state, user, events }) => release(state, user, events)],
  ['POST', /^\/api\/numbers\/release$/, true, ({ state, user, events }) => release(state, user, events)],

  ['GET', /^\/api\/contacts$/, true, ({ state, user }) => ({ contacts: own(state.contacts, user) })],
  ['POST', /^\/api\/contacts$/, true, ({ state, user, body, events }) => {
    if (!body.name?.trim()) refuse(400, 'Name is required')
    const contact = { id: takeId(state), user_id: user.id, name: body.name, phone_number: body.phone_number, created_at: new Date().toISOString() }
    state.contacts.push(contact)
    events.emit({ type: 'contact.created', contact_id: contact.id })
    return { contact }
  }],

  ['GET', /^\/api\/messages\/conversations$/, true, ({ state, user }) => ({ conversations: conversations(state, user) })],
  ['GET', /^\/api\/messages\/conversation\/(?<remote>[^/]+)$/, true, ({ state, user, params, events }) => {
    const number = activeNumber(state, user)
    const messages = number ? state.messages.filter((m) => m.number_id === number.id && m.remote_number === params.remote) : []
    // Reading a thread marks its inbound messages read, and says so on the event stream.
    const unread = messages.filter((m) => m.direction === 'inbound' && !m.read_at)
    for (const m of unread) m.read_at = new Date().toISOString()
    if (unread.length > 0) events.emit({ type: 'sms.read', remote_number: params.remote })
    return { messages: [...messages].sort(newestFirst('timestamp')).reverse() }
  }],
  ['POST', /^\/api\/messages\/send$/, true, ({ state, user, body, events }) => {
    const number = activeNumber(state, user)
    if (!number) refuse(400, 'Choose an active number before sending messages')
    const id = takeId(state)
    const message = { id, user_id: user.id, number_id: number.id, remote_number: body.to, direction: 'outbound', body: body.body, timestamp: new Date().toISOString(), read_at: null, provider: 'fake', provider_message_id: `SM${id}`, provider_status: 'queued' }
    state.messages.push(message)
    events.emit({ type: 'sms.sent', message_id: id, remote_number: body.to })
    return { message }
  }],

  ['POST', /^\/api\/voice\/token$/, true, ({ state, user }) =>
    // The token names the relay host that the e2e relay double serves.
    ({ token: relayToken(), caller_number: activeNumber(state, user)?.phone_number ?? '' })],
  ['POST', /^\/api\/voice\/calls$/, true, ({ state, user, body }) => {
    const id = takeId(state)
    state.callStatus.set(String(id), { normalized_status: 'ringing', display_status: 'Ringing', status_source: 'fake', raw_provider_status: 'ringing' })
    return { call_id: id, authorization: `auth-${id}`, gateway_address: `gw-${id}@fake.example`, caller_number: activeNumber(state, user)?.phone_number, to: body.to }
  }],
  ['GET', /^\/api\/voice\/calls\/(?<id>[^/]+)$/, true, ({ state, params }) => {
    const call = state.callStatus.get(params.id)
    if (!call) refuse(404, 'Call not found')
    return { call }
  }],
  ['POST', /^\/api\/voice\/incoming\/decline$/, true, ({ state, body }) => {
    state.incoming.set(body.provider_call_id, { ringing: false, normalized_status: 'declined', display_status: 'Declined' })
    return { ok: true }
  }],
  ['GET', /^\/api\/voice\/incoming\/status$/, true, ({ state, query }) =>
    state.incoming.get(query.get('provider_call_id')) ?? { ringing: true, normalized_status: 'ringing', display_status: 'Ringing' }],
  ['GET', /^\/api\/voice\/history$/, true, ({ state, user }) => ({ calls: own(state.calls, user).sort(newestFirst('started_at')) })],
  ['POST', /^\/api\/voice\/hangup$/, true, () => ({ ok: true })],

  ['GET', /^\/api\/voicemails$/, true, ({ state, user }) => {
    const voicemails = own(state.voicemails, user).sort(newestFirst('received_at'))
    return { voicemails, unread: voicemails.filter((v) => !v.read_at).length }
  }],
  ['POST', /^\/api\/voicemails\/(?<id>\d+)\/read$/, true, ({ state, user, params }) => {
    const voicemail = own(state.voicemails, user).find((v) => v.id === Number(params.id)) ?? refuse(404, 'Voicemail not found')
    voicemail.read_at ??= new Date().toISOString()
    return { ok: true }
  }],
  ['DELETE', /^\/api\/voicemails\/(?<id>\d+)$/, true, ({ state, user, params }) => {
    const before = state.voicemails.length
    state.voicemails = state.voicemails.filter((v) => !(v.user_id === user.id && v.id === Number(params.id)))
    if (state.voicemails.length === before) refuse(404, 'Voicemail not found')
    return { ok: true }
  }],

  ['GET', /^\/api\/admin\/config$/, true, ({ state, user }) => (requireAdmin(user), { config: Object.entries(state.config).map(([key, value]) => ({ key, value })) })],
  ['PUT', /^\/api\/admin\/config$/, true, ({ state, user, body }) => {
    requireAdmin(user)
    for (const [key, value] of Object.entries(body.values ?? {})) state.config[key] = String(value)
    return { ok: true }
  }],
  ['GET', /^\/api\/admin\/users$/, true, ({ state, user }) => (requireAdmin(user), {
    users: state.users.map((u) => ({ ...publicUser(u), current_number: activeNumber(state, u)?.phone_number ?? null, unrequited_texts: 0, call_minutes_today: 0, burns: state.numbers.filter((n) => n.user_id === u.id && n.status === 'released').length })),
  })],
  ['GET', /^\/api\/admin\/numbers$/, true, ({ state, user }) => (requireAdmin(user), {
    numbers: state.numbers.filter((n) => n.status === 'active').map((n) => ({ ...n, username: state.users.find((u) => u.id === n.user_id)?.username ?? '', message_count: state.messages.filter((m) => m.number_id === n.id).length, call_count: state.calls.filter((c) => c.number_id === n.id).length })),
  })],
  ['GET', /^\/api\/admin\/stats$/, true, ({ state, user }) => (requireAdmin(user), { stats: { users: state.users.length, active_numbers: state.numbers.filter((n) => n.status === 'active').length, messages: state.messages.length, calls: state.calls.length } })],
  ['GET', /^\/api\/admin\/codes$/, true, ({ state, user }) => (requireAdmin(user), { invite_codes: state.inviteCodes })],
  ['GET', /^\/api\/admin\/provider\/readiness$/, true, ({ state, user }) => (requireAdmin(user), state.readiness)],
  ['POST', /^\/api\/admin\/invite-codes\/generate$/, true, ({ state, user, body }) => {
    requireAdmin(user)
    const codes = Array.from({ length: Number(body.count) || 0 }, () => {
      const id = takeId(state)
      return { id, code: `INV-FAKE${String(id).padStart(4, '0')}`, used_by: null }
    })
    state.inviteCodes.push(...codes)
    return { invite_codes: codes }
  }],
]
