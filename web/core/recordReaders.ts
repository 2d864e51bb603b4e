import { reportDroppedRecords } from './droppedRecords'
import type { CallRecord, Contact, Conversation, Direction, Message, PhoneNumber, User, Voicemail } from './records'

// Stored data and service answers are outside input and are read field by field. A record is
// left out only when nothing of it can be shown or acted on (no id, no number); any other field
// that is missing or of the wrong type gets the value the screens treat as "none": empty text
// (shown as "Time unavailable" for a timestamp), null, 0 for a count or a duration. A screen
// never sees a null name or body, and a member never loses a record to one odd field.

type Fields = Record<string, unknown>
export type RecordReader<Item> = ((value: unknown) => Item | undefined) & { readonly kind: string }

function isFields(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

const isText = (value: unknown): value is string => typeof value === 'string'
const isId = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value)

/** Text, or the empty text. */
const text = (value: unknown): string => (isText(value) ? value : '')
/** Text, or null. */
const textOrNull = (value: unknown): string | null => (isText(value) ? value : null)
/** A count or a duration: missing, negative or not a number counts as 0. */
const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0)
/** An id that is not one reads as 0, which no record has. */
const idOrZero = (value: unknown): number => (isId(value) ? value : 0)
const direction = (value: unknown, otherwise: Direction): Direction =>
  value === 'inbound' || value === 'outbound' ? value : otherwise
/** Present only when the service sent text (or null), so a record read twice stays the same. */
function optionalText(value: unknown): { present: boolean; value: string | null } {
  return { present: value === null || isText(value), value: textOrNull(value) }
}

/** A non-empty phone number: without one a record can be neither shown nor called. */
const hasNumber = (value: unknown): value is string => isText(value) && value.trim() !== ''

function reader<Item>(kind: string, read: (fields: Fields) => Item | undefined): RecordReader<Item> {
  return Object.assign((value: unknown) => (isFields(value) ? read(value) : undefined), { kind })
}

export const readUser = reader<User>('users', (u) =>
  isId(u.id)
    ? // Operator rights only when the service says so.
      { id: u.id, username: text(u.username), is_admin: u.is_admin === true, created_at: text(u.created_at) }
    : undefined,
)

export const readPhoneNumber = reader<PhoneNumber>('numbers', (n) => {
  if (!isId(n.id) || !hasNumber(n.phone_number)) return undefined
  const number: PhoneNumber = {
    id: n.id,
    phone_number: n.phone_number,
    provider: text(n.provider),
    provider_number_id: text(n.provider_number_id),
    provider_status: text(n.provider_status),
    // A number without a readable status is not the active one.
    status: text(n.status),
    leased_at: text(n.leased_at),
    released_at: textOrNull(n.released_at),
  }
  if (n.operator_managed !== undefined) number.operator_managed = typeof n.operator_managed === 'boolean' ? n.operator_managed : null
  return number
})

export const readContact = reader<Contact>('contacts', (c) =>
  isId(c.id) && hasNumber(c.phone_number)
    ? { id: c.id, name: text(c.name), phone_number: c.phone_number, created_at: text(c.created_at) }
    : undefined,
)

// A conversation is found by its remote number; it has no id of its own.
export const readConversation = reader<Conversation>('conversations', (c) =>
  hasNumber(c.remote_number)
    ? {
        remote_number: c.remote_number,
        body: text(c.body),
        timestamp: text(c.timestamp),
        direction: direction(c.direction, 'inbound'),
        unread_count: Math.floor(count(c.unread_count)),
      }
    : undefined,
)

export const readMessage = reader<Message>('messages', (m) => {
  if (!isId(m.id) || !hasNumber(m.remote_number)) return undefined
  const message: Message = {
    id: m.id,
    number_id: idOrZero(m.number_id),
    remote_number: m.remote_number,
    // Not claimed as the member's own when the service does not say so.
    direction: direction(m.direction, 'inbound'),
    body: text(m.body),
    timestamp: text(m.timestamp),
    read_at: textOrNull(m.read_at),
    provider_status: text(m.provider_status),
  }
  if (isText(m.provider)) message.provider = m.provider
  if (isText(m.provider_message_id)) message.provider_message_id = m.provider_message_id
  return message
})

export const readCallRecord = reader<CallRecord>('calls', (c) => {
  if (!isId(c.id) || !hasNumber(c.remote_number)) return undefined
  const call: CallRecord = {
    id: c.id,
    number_id: idOrZero(c.number_id),
    remote_number: c.remote_number,
    // Any direction but inbound is shown as an outgoing call.
    direction: direction(c.direction, 'outbound'),
    duration_seconds: count(c.duration_seconds),
    provider_status: text(c.provider_status),
    started_at: text(c.started_at),
    ended_at: textOrNull(c.ended_at),
  }
  const display = optionalText(c.display_status)
  if (display.present) call.display_status = display.value
  const answered = optionalText(c.answered_at)
  if (answered.present) call.answered_at = answered.value
  return call
})

export const readVoicemail = reader<Voicemail>('voicemails', (v) =>
  isId(v.id) && hasNumber(v.remote_number)
    ? {
        id: v.id,
        remote_number: v.remote_number,
        received_at: text(v.received_at),
        duration_seconds: count(v.duration_seconds),
        // No read time: unread.
        read_at: textOrNull(v.read_at),
      }
    : undefined,
)

/** The readable records of a list, in order; anything but a list reads as none. */
export function readList<Item>(value: unknown, read: RecordReader<Item>): Item[] {
  if (!Array.isArray(value)) return []
  const items: Item[] = []
  for (const entry of value) {
    const item = read(entry)
    if (item !== undefined) items.push(item)
  }
  reportDroppedRecords(read.kind, value.length - items.length, value.length)
  return items
}

/** The list kept under `member` of a service answer; an answer without that list is unreadable. */
export function readListMember<Item>(body: unknown, member: string, read: RecordReader<Item>): Item[] {
  const list = isFields(body) ? body[member] : undefined
  if (!Array.isArray(list)) throw new Error(UNREADABLE_ANSWER)
  return readList(list, read)
}

export const UNREADABLE_ANSWER = 'The service sent an answer the app cannot read.'
