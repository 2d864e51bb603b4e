import type { CallRecord, Contact, Direction, Message } from '../records'
import { dayAt, minutesAgo } from './clock'
import type { PreviewExtras, PreviewState } from './types'

export const STATE_VERSION = 13
/** Every record of the seed has an id at or below this; new records count on from it. */
export const SEED_LAST_ID = 45
export const PREVIEW_NUMBER_ID = 1

const DAY_MINUTES = 24 * 60

// Rows past these ids are the extras (see PreviewExtras).
const LAST_BASE_CONTACT = 14
const LAST_BASE_MESSAGE = 5
const LAST_BASE_CALL = 1

interface ContactRow {
  id: number
  name: string
  phone: string
  minutesAgo: number
}

const CONTACTS: ContactRow[] = [
  { id: 10, name: 'Nadia Ferrow', phone: '+17735550108', minutesAgo: 22 * DAY_MINUTES },
  { id: 11, name: 'Lionel Ashby', phone: '+12025550134', minutesAgo: 16 * DAY_MINUTES },
  { id: 12, name: 'Imogen Pratt', phone: '+16465550177', minutesAgo: 11 * DAY_MINUTES },
  { id: 13, name: 'Theo Marchetti', phone: '+12135550141', minutesAgo: 8 * DAY_MINUTES },
  { id: 14, name: 'Greta Solberg', phone: '+17025550188', minutesAgo: 4 * DAY_MINUTES },
  { id: 15, name: 'Rowan Tilby', phone: '+13125550119', minutesAgo: 3 * DAY_MINUTES },
  { id: 16, name: 'Marta Quennell', phone: '+13125550127', minutesAgo: 2 * DAY_MINUTES },
  { id: 17, name: 'Otis Fenwright', phone: '+13125550136', minutesAgo: DAY_MINUTES },
  { id: 18, name: 'Juniper Hale', phone: '+13125550145', minutesAgo: 12 * 60 },
  { id: 19, name: 'Casper Lindqvist', phone: '+13125550153', minutesAgo: 6 * 60 },
]

interface MessageRow {
  id: number
  remote: string
  direction: Direction
  day: number
  at: string
  /** Inbound only: when it was read, or null while unread. */
  readAt?: string | null
  body: string
}

// Stored in this order; within a conversation the texts read in time order.
const MESSAGES: MessageRow[] = [
  { id: 1, remote: '+17735550108', direction: 'inbound', day: 1, at: '9:23', readAt: null, body: 'Also, could you grab the bread order on your way?' },
  { id: 2, remote: '+17735550108', direction: 'outbound', day: 1, at: '9:26', body: "Sure, I'll pick it up at quarter to ten." },
  { id: 3, remote: '+12025550134', direction: 'outbound', day: 10, at: '11:15', body: 'Did the signed lease come through on your end?' },
  { id: 4, remote: '+12025550134', direction: 'inbound', day: 10, at: '11:21', readAt: '11:22', body: "Just arrived. I'll call you in a few to go over it." },
  { id: 5, remote: '+14155550162', direction: 'inbound', day: 14, at: '14:03', readAt: '14:08', body: 'Your table for two is confirmed for Friday at 7:30.' },
  { id: 11, remote: '+13125550153', direction: 'outbound', day: 2, at: '18:40', body: 'Is rehearsal still at the old studio?' },
  { id: 12, remote: '+13125550153', direction: 'inbound', day: 2, at: '18:43', readAt: '18:44', body: 'Moved to the loft on Halsted this week.' },
  { id: 13, remote: '+13125550153', direction: 'outbound', day: 2, at: '18:48', body: 'Will do. Running ten minutes late.' },
  { id: 14, remote: '+13125550153', direction: 'inbound', day: 2, at: '18:46', readAt: '18:47', body: 'Bring the spare cables if you have them.' },
  { id: 6, remote: '+13125550153', direction: 'inbound', day: 2, at: '18:50', readAt: null, body: "No rush, we're still tuning." },
  { id: 15, remote: '+13125550145', direction: 'outbound', day: 3, at: '12:08', body: "Found your scarf on the train seat, it's with me." },
  { id: 16, remote: '+13125550145', direction: 'inbound', day: 3, at: '12:10', readAt: '12:11', body: 'Oh thank you! The green one?' },
  { id: 17, remote: '+13125550145', direction: 'outbound', day: 3, at: '12:12', body: 'Green with the fringe. Want me to drop it off?' },
  { id: 18, remote: '+13125550145', direction: 'inbound', day: 3, at: '12:15', readAt: '12:16', body: "I'm home after six if that works." },
  { id: 7, remote: '+13125550145', direction: 'inbound', day: 3, at: '12:17', readAt: '12:18', body: "Actually, I'll just call you in a bit." },
  { id: 19, remote: '+13125550127', direction: 'outbound', day: 4, at: '16:05', body: 'How did the bake sale go?' },
  { id: 20, remote: '+13125550127', direction: 'inbound', day: 4, at: '16:07', readAt: '16:08', body: 'Sold out by noon!' },
  { id: 21, remote: '+13125550127', direction: 'outbound', day: 4, at: '16:09', body: 'Told you the lemon bars would win.' },
  { id: 22, remote: '+13125550127', direction: 'inbound', day: 4, at: '16:11', readAt: '16:12', body: 'They really did. Saving you the recipe.' },
  { id: 8, remote: '+13125550127', direction: 'inbound', day: 4, at: '16:14', readAt: '16:15', body: 'Sent it to your email just now.' },
  { id: 23, remote: '+13125550136', direction: 'outbound', day: 6, at: '19:10', body: 'Are you watching the game tonight?' },
  { id: 24, remote: '+13125550136', direction: 'inbound', day: 6, at: '19:12', readAt: '19:13', body: "Wouldn't miss it. Bringing snacks?" },
  { id: 25, remote: '+13125550136', direction: 'outbound', day: 6, at: '19:14', body: 'Chips and the good salsa.' },
  { id: 26, remote: '+13125550136', direction: 'inbound', day: 6, at: '19:16', readAt: '19:17', body: 'Deal. Doors open at eight.' },
  { id: 9, remote: '+13125550136', direction: 'inbound', day: 6, at: '19:18', readAt: '19:19', body: 'Parking is around the back, by the blue gate.' },
  { id: 27, remote: '+17735550108', direction: 'inbound', day: 1, at: '9:12', readAt: '9:13', body: 'Morning! Still on for the market Saturday?' },
  { id: 28, remote: '+17735550108', direction: 'outbound', day: 1, at: '9:15', body: "Yes, ten o'clock at the north gate?" },
  { id: 29, remote: '+17735550108', direction: 'inbound', day: 1, at: '9:18', readAt: '9:19', body: "Perfect. I'll bring the big tote bags." },
  { id: 10, remote: '+13055550166', direction: 'inbound', day: 7, at: '15:26', readAt: null, body: 'Hi, this is the bike shop. Your wheel is trued and ready for pickup.' },
]

interface CallRow {
  id: number
  remote: string
  direction: Direction
  seconds: number
  status: string
  day: number
  start: string
  end: string
}

const CALLS: CallRow[] = [
  { id: 1, remote: '+17735550108', direction: 'outbound', seconds: 288, status: 'completed', day: 1, start: '9:30', end: '9:34:48' },
  { id: 30, remote: '+13125550127', direction: 'inbound', seconds: 0, status: 'no-answer', day: 2, start: '16:20', end: '16:21' },
  { id: 31, remote: '+13125550145', direction: 'inbound', seconds: 92, status: 'completed', day: 3, start: '12:31', end: '12:32:32' },
  { id: 32, remote: '+13125550153', direction: 'outbound', seconds: 0, status: 'busy', day: 4, start: '18:55', end: '18:55:08' },
  { id: 33, remote: '+12025550134', direction: 'outbound', seconds: 367, status: 'completed', day: 10, start: '11:30', end: '11:36:07' },
  { id: 34, remote: '+13055550166', direction: 'inbound', seconds: 41, status: 'completed', day: 7, start: '15:40', end: '15:40:41' },
]

function contactAt(row: ContactRow, at: Date): Contact {
  return { id: row.id, name: row.name, phone_number: row.phone, created_at: minutesAgo(at, row.minutesAgo) }
}

function messageAt(row: MessageRow, at: Date): Message {
  const timestamp = dayAt(at, row.day, row.at)
  const outbound = row.direction === 'outbound'
  return {
    id: row.id,
    number_id: PREVIEW_NUMBER_ID,
    remote_number: row.remote,
    direction: row.direction,
    body: row.body,
    timestamp,
    read_at: outbound ? timestamp : row.readAt ? dayAt(at, row.day, row.readAt) : null,
    provider_status: outbound ? 'preview delivered' : 'received',
  }
}

function callAt(row: CallRow, at: Date): CallRecord {
  return {
    id: row.id,
    number_id: PREVIEW_NUMBER_ID,
    remote_number: row.remote,
    direction: row.direction,
    duration_seconds: row.seconds,
    provider_status: row.status,
    started_at: dayAt(at, row.day, row.start),
    ended_at: dayAt(at, row.day, row.end),
  }
}

/** The extras, stamped relative to `startedAt` (the moment the page started). */
export function buildExtras(startedAt: Date): PreviewExtras {
  return {
    contacts: CONTACTS.filter((row) => row.id > LAST_BASE_CONTACT).map((row) => contactAt(row, startedAt)),
    messages: MESSAGES.filter((row) => row.id > LAST_BASE_MESSAGE).map((row) => messageAt(row, startedAt)),
    calls: CALLS.filter((row) => row.id > LAST_BASE_CALL).map((row) => callAt(row, startedAt)),
  }
}

// The seed keeps each table's order; base rows are stamped now, the extras keep their own stamps.
function merge<Row extends { id: number }, Item extends { id: number }>(
  rows: Row[],
  lastBaseId: number,
  stamp: (row: Row) => Item,
  extras: Item[],
): Item[] {
  return rows.map((row) => (row.id > lastBaseId ? (extras.find((item) => item.id === row.id) ?? stamp(row)) : stamp(row)))
}

/** A fresh data set: base records stamped at `builtAt`, plus the extras as given. */
export function buildSeed(builtAt: Date, extras: PreviewExtras): PreviewState {
  return {
    version: STATE_VERSION,
    nextId: SEED_LAST_ID,
    user: { id: 9001, username: 'preview_operator', is_admin: true, created_at: minutesAgo(builtAt, 28 * DAY_MINUTES) },
    numbers: [
      {
        id: PREVIEW_NUMBER_ID,
        phone_number: '+13125550142',
        provider: 'preview',
        provider_number_id: 'preview-number-1',
        provider_status: 'ready',
        status: 'active',
        leased_at: minutesAgo(builtAt, 6 * DAY_MINUTES),
        released_at: null,
      },
    ],
    activeNumberId: PREVIEW_NUMBER_ID,
    burns: 1,
    contacts: merge(CONTACTS, LAST_BASE_CONTACT, (row) => contactAt(row, builtAt), extras.contacts),
    config: {
      text_limit_enabled: 'true',
      text_limit_count: '5',
      text_limit_window_hours: '24',
      call_limit_enabled: 'true',
      call_limit_minutes: '30',
      burn_cooldown_enabled: 'true',
      burn_cooldown_hours: '12',
      burn_cost_enabled: 'false',
      burn_cost_cents: '150',
      ads_enabled: 'false',
      all_limits_enabled: 'true',
    },
    messages: merge(MESSAGES, LAST_BASE_MESSAGE, (row) => messageAt(row, builtAt), extras.messages),
    calls: merge(CALLS, LAST_BASE_CALL, (row) => callAt(row, builtAt), extras.calls),
    inviteCodes: [
      { id: 1, code: 'INV-SAMPLEX01', used_by: null },
      { id: 2, code: 'INV-SAMPLEX02', used_by: null },
      { id: 3, code: 'INV-DONE7315', used_by: 9002 },
    ],
  }
}
