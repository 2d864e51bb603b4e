import type { PhoneNumber } from '../records'
import { readCallRecord, readContact, readList, readMessage, readPhoneNumber, readUser } from '../recordReaders'
import { buildSeed, SEED_LAST_ID, STATE_VERSION } from './seed'
import type { PreviewExtras, PreviewState } from './types'

/** The key kept its first suffix; the format version lives inside the record. */
export const PREVIEW_STATE_KEY = 'orv_preview_state_v4'

// Data sets of these versions lack only the extras; anything older or newer is replaced.
const UPGRADABLE_VERSIONS = [4, 5, 6, 7, 8]

type Stored = Record<string, unknown>

function isObject(value: unknown): value is Stored {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

// Every operation walks these members, so a record without them cannot be used.
function isUsable(value: Stored): boolean {
  return (
    readUser(value.user) !== undefined &&
    typeof value.nextId === 'number' &&
    isObject(value.config) &&
    ['numbers', 'contacts', 'messages', 'calls', 'inviteCodes'].every((member) => Array.isArray(value[member]))
  )
}

function listOf<Item>(value: unknown): Item[] {
  return Array.isArray(value) ? (value as Item[]) : []
}

function upgrade(stored: Stored, extras: PreviewExtras): Stored {
  const contacts = listOf<{ phone_number?: unknown }>(stored.contacts)
  const messages = listOf<{ id?: unknown }>(stored.messages)
  const calls = listOf<{ id?: unknown }>(stored.calls)
  const phones = new Set(contacts.map((contact) => contact.phone_number))
  const messageIds = new Set(messages.map((message) => message.id))
  const callIds = new Set(calls.map((call) => call.id))
  return {
    ...stored,
    contacts: [...contacts, ...extras.contacts.filter((contact) => !phones.has(contact.phone_number))],
    nextId: Math.max(Number(stored.nextId) || 0, SEED_LAST_ID),
    messages: [...messages, ...extras.messages.filter((message) => !messageIds.has(message.id))],
    calls: [...calls, ...extras.calls.filter((call) => !callIds.has(call.id))],
    version: STATE_VERSION,
  }
}

// The lists of records a screen shows; a record in them that cannot be read is dropped.
const RECORD_LISTS = [
  ['numbers', readPhoneNumber],
  ['contacts', readContact],
  ['messages', readMessage],
  ['calls', readCallRecord],
] as const

/** The data set as its lists read (unreadable records dropped, odd fields given their none value), and whether that changed it. */
function withoutUnreadable(stored: Stored): { state: Stored; dropped: boolean } {
  const state = { ...stored }
  let dropped = false
  for (const [member, read] of RECORD_LISTS) {
    const list = listOf<unknown>(stored[member])
    const kept = readList<unknown>(list, read)
    if (JSON.stringify(kept) !== JSON.stringify(list)) dropped = true
    state[member] = kept
  }
  return { state, dropped }
}

function readStoredState(): Stored | undefined {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(PREVIEW_STATE_KEY) ?? 'null')
    return isObject(parsed) ? parsed : undefined
  } catch {
    return undefined
  }
}

export function writeState(state: PreviewState): void {
  localStorage.setItem(PREVIEW_STATE_KEY, JSON.stringify(state))
}

/**
 * The stored data set: used as it is when current, upgraded and written back when it only
 * lacks the extras, in both cases without the records in it that cannot be read; otherwise (missing, unreadable, another version) a fresh seed, written.
 */
export function loadState(extras: PreviewExtras, now: Date): PreviewState {
  const stored = readStoredState()
  if (stored?.version === STATE_VERSION && isUsable(stored)) {
    const { state, dropped } = withoutUnreadable(stored)
    if (dropped) writeState(state as unknown as PreviewState)
    return state as unknown as PreviewState
  }
  if (stored && UPGRADABLE_VERSIONS.includes(stored.version as number)) {
    const upgraded = upgrade(withoutUnreadable(stored).state, extras)
    if (isUsable(upgraded)) {
      writeState(upgraded as unknown as PreviewState)
      return upgraded as unknown as PreviewState
    }
  }
  const seed = buildSeed(now, extras)
  writeState(seed)
  return seed
}

/** Hands out the next id of the one counter shared by every kind of record. */
export function takeNextId(state: PreviewState): number {
  state.nextId += 1
  return state.nextId
}

export function activeNumber(state: PreviewState): PhoneNumber | undefined {
  return state.numbers.find((number) => number.id === state.activeNumberId && number.status === 'active')
}
