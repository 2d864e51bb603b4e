import { describe, expect, it } from 'vitest'
import {
  readCallRecord,
  readContact,
  readConversation,
  readList,
  readListMember,
  readMessage,
  readPhoneNumber,
  readUser,
  readVoicemail,
  type RecordReader,
  UNREADABLE_ANSWER,
} from './recordReaders'

const AT = '2025-06-03T10:00:00.000Z'
const contact = { id: 1, name: 'Nadia Ferrow', phone_number: '+17735550108', created_at: AT }
const conversation = { remote_number: '+17735550108', body: 'Hi', timestamp: AT, direction: 'inbound', unread_count: 2 }
const message = {
  id: 5,
  number_id: 2,
  remote_number: '+17735550108',
  direction: 'outbound',
  body: 'On my way',
  timestamp: AT,
  read_at: null,
  provider_status: 'delivered',
}
const call = {
  id: 7,
  number_id: 2,
  remote_number: '+17735550108',
  direction: 'inbound',
  duration_seconds: 61,
  provider_status: 'completed',
  started_at: AT,
  ended_at: AT,
}
const voicemail = { id: 9, remote_number: '+17735550108', received_at: AT, duration_seconds: 12, read_at: null }
const user = { id: 9001, username: 'ida', is_admin: false, created_at: AT }
const number = {
  id: 2,
  phone_number: '+13125550100',
  provider: 'preview',
  provider_number_id: 'n-2',
  provider_status: 'ready',
  status: 'active',
  leased_at: AT,
  released_at: null,
}

type Case = [string, RecordReader<unknown>, Record<string, unknown>, Record<string, unknown>[]]

// Each readable record, then the same record broken one field at a time.
const CASES: Case[] = [
  ['contact', readContact, contact, [{ name: null }, { name: 42 }, { id: undefined }, { id: '1' }, { phone_number: null }, { created_at: 0 }]],
  ['conversation', readConversation, conversation, [{ body: null }, { direction: 'sideways' }, { unread_count: '2' }, { timestamp: undefined }]],
  ['message', readMessage, message, [{ body: null }, { id: '5' }, { number_id: undefined }, { read_at: 0 }, { direction: null }, { provider_status: undefined }]],
  ['call', readCallRecord, call, [{ duration_seconds: '61' }, { duration_seconds: Number.NaN }, { started_at: null }, { ended_at: undefined }, { display_status: 3 }]],
  ['voicemail', readVoicemail, voicemail, [{ received_at: null }, { duration_seconds: -1 }, { read_at: undefined }, { id: null }]],
  ['user', readUser, user, [{ username: null }, { is_admin: 'false' }, { id: undefined }]],
  ['number', readPhoneNumber, number, [{ phone_number: null }, { status: 1 }, { released_at: undefined }, { operator_managed: 'yes' }]],
]

describe('record readers', () => {
  it.each(CASES)('read a whole %s as it is', (_kind, read, record) => {
    expect(read(record)).toEqual(record)
  })

  it.each(CASES.flatMap(([kind, read, record, breaks]) => breaks.map((change) => [kind, JSON.stringify(change), read, { ...record, ...change }] as const)))(
    'find a %s with %s unreadable',
    (_kind, _change, read, broken) => {
      expect(read(broken)).toBeUndefined()
    },
  )

  it.each(CASES)('find a %s that is not an object unreadable', (_kind, read) => {
    for (const value of [null, undefined, 'text', 7, [], [contact]]) expect(read(value)).toBeUndefined()
  })

  it('keep the readable records of a list in order and skip the rest', () => {
    const second = { ...contact, id: 2, name: 'Otis Fenwright' }
    expect(readList([contact, { ...contact, name: null }, null, 'x', second], readContact)).toEqual([contact, second])
    expect(readList({ contacts: [contact] }, readContact)).toEqual([])
  })

  it('find an answer without its list unreadable', () => {
    expect(readListMember({ contacts: [contact, { id: 3 }] }, 'contacts', readContact)).toEqual([contact])
    for (const body of [{}, { contacts: null }, { contacts: 'x' }, null, []]) {
      expect(() => readListMember(body, 'contacts', readContact)).toThrow(UNREADABLE_ANSWER)
    }
  })
})
