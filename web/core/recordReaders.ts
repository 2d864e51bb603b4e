import type { CallRecord, Contact, Conversation, Direction, Message, PhoneNumber, User, Voicemail } from './records'

// Stored data and service answers are outside input: a record is read field by field, and one
// whose fields are missing or of the wrong type is unreadable, so lists skip it instead of
// letting a screen trip over a null name or body later.

type Fields = Record<string, unknown>
export type RecordReader<Item> = (value: unknown) => Item | undefined

function isFields(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

const isText = (value: unknown): value is string => typeof value === 'string'
const isId = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value)
const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value >= 0
const isDirection = (value: unknown): value is Direction => value === 'inbound' || value === 'outbound'
const isTextOrNull = (value: unknown): value is string | null => value === null || isText(value)
const isOptionalTextOrNull = (value: unknown): boolean => value === undefined || isTextOrNull(value)
const isOptionalText = (value: unknown): boolean => value === undefined || isText(value)

function reader<Item>(check: (fields: Fields) => boolean): RecordReader<Item> {
  return (value) => (isFields(value) && check(value) ? (value as unknown as Item) : undefined)
}

export const readUser = reader<User>(
  (u) => isId(u.id) && isText(u.username) && typeof u.is_admin === 'boolean' && isText(u.created_at),
)

export const readPhoneNumber = reader<PhoneNumber>(
  (n) =>
    isId(n.id) &&
    isText(n.phone_number) &&
    isText(n.provider) &&
    isText(n.provider_number_id) &&
    isText(n.provider_status) &&
    isText(n.status) &&
    isText(n.leased_at) &&
    isTextOrNull(n.released_at) &&
    (n.operator_managed === undefined || n.operator_managed === null || typeof n.operator_managed === 'boolean'),
)

export const readContact = reader<Contact>(
  (c) => isId(c.id) && isText(c.name) && isText(c.phone_number) && isText(c.created_at),
)

export const readConversation = reader<Conversation>(
  (c) =>
    isText(c.remote_number) &&
    isText(c.body) &&
    isText(c.timestamp) &&
    isDirection(c.direction) &&
    isCount(c.unread_count),
)

export const readMessage = reader<Message>(
  (m) =>
    isId(m.id) &&
    isId(m.number_id) &&
    isText(m.remote_number) &&
    isDirection(m.direction) &&
    isText(m.body) &&
    isText(m.timestamp) &&
    isTextOrNull(m.read_at) &&
    isOptionalText(m.provider) &&
    isOptionalText(m.provider_message_id) &&
    isText(m.provider_status),
)

export const readCallRecord = reader<CallRecord>(
  (c) =>
    isId(c.id) &&
    isId(c.number_id) &&
    isText(c.remote_number) &&
    isDirection(c.direction) &&
    isCount(c.duration_seconds) &&
    isText(c.provider_status) &&
    isOptionalTextOrNull(c.display_status) &&
    isText(c.started_at) &&
    isOptionalTextOrNull(c.answered_at) &&
    isTextOrNull(c.ended_at),
)

export const readVoicemail = reader<Voicemail>(
  (v) =>
    isId(v.id) &&
    isText(v.remote_number) &&
    isText(v.received_at) &&
    isCount(v.duration_seconds) &&
    isTextOrNull(v.read_at),
)

/** The readable records of a list, in order; anything but a list reads as none. */
export function readList<Item>(value: unknown, read: RecordReader<Item>): Item[] {
  if (!Array.isArray(value)) return []
  const items: Item[] = []
  for (const entry of value) {
    const item = read(entry)
    if (item !== undefined) items.push(item)
  }
  return items
}

/** The list kept under `member` of a service answer; an answer without that list is unreadable. */
export function readListMember<Item>(body: unknown, member: string, read: RecordReader<Item>): Item[] {
  const list = isFields(body) ? body[member] : undefined
  if (!Array.isArray(list)) throw new Error(UNREADABLE_ANSWER)
  return readList(list, read)
}

export const UNREADABLE_ANSWER = 'The service sent an answer the app cannot read.'
