import { describe, expect, it } from 'vitest'
import { onDroppedRecords } from './droppedRecords'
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

type Case = [string, RecordReader<unknown>, Record<string, unknown>]

const WHOLE: Case[] = [
  ['contact', readContact, contact],
  ['conversation', readConversation, conversation],
  ['message', readMessage, message],
  ['call', readCallRecord, call],
  ['voicemail', readVoicemail, voicemail],
  ['user', readUser, user],
  ['number', readPhoneNumber, number],
]

// A record that can still be shown or acted on is kept, the odd field replaced by its "none".
type Tolerated = [string, RecordReader<unknown>, Record<string, unknown>, Record<string, unknown>, Record<string, unknown>]
const TOLERATED: Tolerated[] = [
  ['voicemail', readVoicemail, voicemail, { duration_seconds: undefined }, { duration_seconds: 0 }],
  ['voicemail', readVoicemail, voicemail, { duration_seconds: -1 }, { duration_seconds: 0 }],
  ['voicemail', readVoicemail, voicemail, { duration_seconds: '12' }, { duration_seconds: 0 }],
  ['voicemail', readVoicemail, voicemail, { received_at: null }, { received_at: '' }],
  ['voicemail', readVoicemail, voicemail, { read_at: undefined }, { read_at: null }],
  ['call', readCallRecord, call, { duration_seconds: undefined }, { duration_seconds: 0 }],
  ['call', readCallRecord, call, { duration_seconds: -5 }, { duration_seconds: 0 }],
  ['call', readCallRecord, call, { duration_seconds: Number.NaN }, { duration_seconds: 0 }],
  ['call', readCallRecord, call, { started_at: null }, { started_at: '' }],
  ['call', readCallRecord, call, { ended_at: undefined }, { ended_at: null }],
  ['call', readCallRecord, call, { display_status: 3 }, {}],
  ['call', readCallRecord, call, { answered_at: 3 }, {}],
  ['call', readCallRecord, call, { direction: 'sideways' }, { direction: 'outbound' }],
  ['call', readCallRecord, call, { number_id: undefined, provider_status: null }, { number_id: 0, provider_status: '' }],
  ['contact', readContact, contact, { name: null }, { name: '' }],
  ['contact', readContact, contact, { name: 42, created_at: 0 }, { name: '', created_at: '' }],
  ['conversation', readConversation, conversation, { body: null }, { body: '' }],
  ['conversation', readConversation, conversation, { direction: 'sideways' }, { direction: 'inbound' }],
  ['conversation', readConversation, conversation, { unread_count: '2' }, { unread_count: 0 }],
  ['conversation', readConversation, conversation, { unread_count: -3 }, { unread_count: 0 }],
  ['conversation', readConversation, conversation, { timestamp: undefined }, { timestamp: '' }],
  ['message', readMessage, message, { body: null }, { body: '' }],
  ['message', readMessage, message, { number_id: undefined }, { number_id: 0 }],
  ['message', readMessage, message, { read_at: 0 }, { read_at: null }],
  ['message', readMessage, message, { direction: null }, { direction: 'inbound' }],
  ['message', readMessage, message, { provider_status: undefined }, { provider_status: '' }],
  ['message', readMessage, message, { provider: 7 }, {}],
  ['user', readUser, user, { username: null }, { username: '' }],
  ['user', readUser, user, { is_admin: 'true' }, { is_admin: false }],
  ['number', readPhoneNumber, number, { status: 1 }, { status: '' }],
  ['number', readPhoneNumber, number, { released_at: undefined }, { released_at: null }],
  ['number', readPhoneNumber, number, { operator_managed: 'yes' }, { operator_managed: null }],
]

// Without an id or a number nothing of the record can be shown or acted on.
const DROPPED: Case[] = [
  ['contact', readContact, { ...contact, id: undefined }],
  ['contact', readContact, { ...contact, id: '1' }],
  ['contact', readContact, { ...contact, phone_number: null }],
  ['conversation', readConversation, { ...conversation, remote_number: '' }],
  ['message', readMessage, { ...message, id: '5' }],
  ['message', readMessage, { ...message, remote_number: undefined }],
  ['call', readCallRecord, { ...call, id: null }],
  ['call', readCallRecord, { ...call, remote_number: 17735550108 }],
  ['voicemail', readVoicemail, { ...voicemail, id: null }],
  ['voicemail', readVoicemail, { ...voicemail, remote_number: ' ' }],
  ['user', readUser, { ...user, id: undefined }],
  ['number', readPhoneNumber, { ...number, phone_number: null }],
  ['number', readPhoneNumber, { ...number, id: Number.POSITIVE_INFINITY }],
]

describe('record readers', () => {
  it.each(WHOLE)('read a whole %s as it is', (_kind, read, record) => {
    expect(read(record)).toEqual(record)
  })

  it.each(TOLERATED.map(([kind, read, record, change, expected]) => [kind, JSON.stringify(change), read, record, change, expected] as const))(
    'keep a %s with %s, giving it the value shown for none',
    (_kind, _change, read, record, change, expected) => {
      const kept = { ...record, ...expected }
      for (const field of Object.keys(change)) if (!(field in expected)) delete kept[field]
      expect(read({ ...record, ...change })).toEqual(kept)
    },
  )

  it.each(DROPPED.map(([kind, read, broken]) => [kind, JSON.stringify(broken), read, broken] as const))(
    'drop a %s without an id or a number: %s',
    (_kind, _record, read, broken) => {
      expect(read(broken)).toBeUndefined()
    },
  )

  it.each(WHOLE)('find a %s that is not an object unreadable', (_kind, read) => {
    for (const value of [null, undefined, 'text', 7, [], [contact]]) expect(read(value)).toBeUndefined()
  })

  it('keep the readable records of a list in order, skip the rest and count them', () => {
    const counted: [string, number, number][] = []
    const stop = onDroppedRecords((kind, dropped, total) => counted.push([kind, dropped, total]))
    const second = { ...contact, id: 2, name: null }
    expect(readList([contact, { ...contact, phone_number: null }, null, 'x', second], readContact)).toEqual([contact, { ...second, name: '' }])
    expect(readList({ contacts: [contact] }, readContact)).toEqual([])
    expect(readList([voicemail], readVoicemail)).toEqual([voicemail])
    stop()
    readList([null], readVoicemail)
    expect(counted).toEqual([['contacts', 3, 5]])
  })

  it('find an answer without its list unreadable', () => {
    expect(readListMember({ contacts: [contact, { id: 3 }] }, 'contacts', readContact)).toEqual([contact])
    for (const body of [{}, { contacts: null }, { contacts: 'x' }, null, []]) {
      expect(() => readListMember(body, 'contacts', readContact)).toThrow(UNREADABLE_ANSWER)
    }
  })
})
