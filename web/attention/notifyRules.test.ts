import { describe, expect, it } from 'vitest'
import type { Contact, Conversation, Voicemail } from '../core/records'
import type { LiveCall } from '../voice/voiceState'
import { missedCallNotice, missedOffer, newInboundTexts, newVoicemails, textNotice, voicemailNotice } from './notifyRules'

const MARA = '+13125550142'
const STRANGER = '+13125550177'
const contacts: Contact[] = [{ id: 1, name: 'Mara Quill', phone_number: MARA, created_at: '2026-01-01T00:00:00Z' } as Contact]
const conv = (remote: string, unread_count: number, timestamp = 't1', direction: 'inbound' | 'outbound' = 'inbound'): Conversation => ({ remote_number: remote, body: 'See you at six', timestamp, direction, unread_count })
const vm = (id: number, read = false): Voicemail => ({ id, remote_number: STRANGER, received_at: 't', duration_seconds: 5, read_at: read ? 't' : null })
const offer = (id: string, extra: Partial<LiveCall> = {}): LiveCall => ({ id, parameters: { From: MARA, To: MARA }, ...extra })

describe('which texts are new', () => {
  it.each([
    { name: 'the first list is only the baseline', before: undefined, after: [conv(MARA, 3)], news: [] },
    { name: 'a new unread conversation', before: [], after: [conv(STRANGER, 1)], news: [STRANGER] },
    { name: 'more unread in a conversation', before: [conv(MARA, 1)], after: [conv(MARA, 2, 't2')], news: [MARA] },
    { name: 'a newer text with the count unchanged (one was read meanwhile)', before: [conv(MARA, 1)], after: [conv(MARA, 1, 't2')], news: [MARA] },
    { name: 'the same list again', before: [conv(MARA, 1)], after: [conv(MARA, 1)], news: [] },
    { name: 'texts read', before: [conv(MARA, 2)], after: [conv(MARA, 0, 't1')], news: [] },
    { name: 'the member wrote last', before: [conv(MARA, 0)], after: [conv(MARA, 0, 't2', 'outbound')], news: [] },
  ])('$name', ({ before, after, news }) => {
    expect(newInboundTexts(before, after).map((c) => c.remote_number)).toEqual(news)
  })
})

describe('which voicemails are new', () => {
  it.each([
    { name: 'baseline', before: undefined, after: [vm(1)], news: [] },
    { name: 'one more', before: [vm(1)], after: [vm(2), vm(1)], news: [2] },
    { name: 'a new one already played elsewhere', before: [vm(1)], after: [vm(2, true), vm(1)], news: [] },
    { name: 'one deleted', before: [vm(1), vm(2)], after: [vm(1)], news: [] },
  ])('$name', ({ before, after, news }) => {
    expect(newVoicemails(before, after).map((v) => v.id)).toEqual(news)
  })
})

describe('which offers were missed', () => {
  const ringing = offer('c1')
  it.each([
    { name: 'still ringing', before: ringing, offered: ringing, active: null, missed: false },
    { name: 'the caller gave up', before: ringing, offered: null, active: null, missed: true },
    { name: 'answered', before: ringing, offered: null, active: ringing, missed: false },
    { name: 'answered (a new record of the same call)', before: ringing, offered: null, active: offer('c1'), missed: false },
    { name: 'declined by the member', before: offer('c2', { declined: true }), offered: null, active: null, missed: false },
    { name: 'ended while another call went on', before: ringing, offered: null, active: offer('other'), missed: true },
    { name: 'nothing was offered', before: null, offered: null, active: null, missed: false },
  ])('$name', ({ before, offered, active, missed }) => {
    expect(missedOffer(before, offered, active) !== null).toBe(missed)
  })
})

describe('what a notification says', () => {
  it.each([
    { name: 'a contact, text shown', conversation: conv(MARA, 1), showText: true, expected: { title: 'Mara Quill', body: 'See you at six', tag: `orvane-message-${MARA}` } },
    { name: 'a stranger, text hidden', conversation: conv(STRANGER, 1), showText: false, expected: { title: '(312) 555-0177', body: 'New message', tag: `orvane-message-${STRANGER}` } },
  ])('text from $name', ({ conversation, showText, expected }) => {
    expect(textNotice(conversation, contacts, showText)).toEqual(expected)
  })

  it('names the caller of a missed call and of a voicemail, one notification per number', () => {
    expect(missedCallNotice(MARA, contacts)).toEqual({ title: 'Missed call', body: 'Mara Quill', tag: `orvane-missed-${MARA}` })
    expect(missedCallNotice('', contacts)).toEqual({ title: 'Missed call', body: 'Unknown', tag: 'orvane-missed-unknown' })
    expect(voicemailNotice(vm(3), contacts)).toEqual({ title: 'New voicemail', body: '(312) 555-0177', tag: `orvane-voicemail-${STRANGER}` })
  })
})
