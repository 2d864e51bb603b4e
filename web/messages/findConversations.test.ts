import { describe, expect, it } from 'vitest'
import type { Contact, Conversation } from '../core/records'
import { findConversations } from './findConversations'

const conv = (remote_number: string, body: string): Conversation => ({ remote_number, body, timestamp: 't', direction: 'inbound', unread_count: 0 })
const list = [conv('+13125550142', 'See you at six'), conv('+13125550177', 'Is this the bakery?'), conv('+14155550100', 'Package delivered')]
const contacts = [{ id: 1, name: 'Mara Quill', phone_number: '+13125550142', created_at: 't' }] as Contact[]
const texts = new Map([['+14155550100', ['Your code is 4411', 'Package delivered']]])

describe('finding conversations', () => {
  it.each([
    ['quill', ['+13125550142']],
    ['(312)', ['+13125550142', '+13125550177']],
    ['555 01', ['+13125550142', '+13125550177', '+14155550100']],
    ['bakery', ['+13125550177']],
    // Only in an older message of a thread already loaded.
    ['your code', ['+14155550100']],
    ['4411', ['+14155550100']],
    ['nothing like it', []],
  ])('%j finds %o', (query, found) => {
    expect(findConversations(list, contacts, texts, query).map((c) => c.remote_number)).toEqual(found)
  })
})
