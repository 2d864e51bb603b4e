import { describe, expect, it, vi } from 'vitest'
import type { Conversation, Voicemail } from '../core/records'
import { createUnreadReporter } from './hostUnread'
import { badgeText, titleWithCount, unreadMessages, unreadVoicemails } from './unread'

const conversation = (unread_count: number): Conversation => ({ remote_number: '+13125550142', body: 'hi', timestamp: '2026-01-01T00:00:00Z', direction: 'inbound', unread_count })
const voicemail = (id: number, read_at: string | null): Voicemail => ({ id, remote_number: '+13125550142', received_at: '2026-01-01T00:00:00Z', duration_seconds: 3, read_at })

describe('unread counts', () => {
  it.each([
    { conversations: undefined, expected: 0 },
    { conversations: [], expected: 0 },
    { conversations: [conversation(2), conversation(0), conversation(3)], expected: 5 },
    // A count the service could not have meant is no count at all.
    { conversations: [conversation(-4), conversation(Number.NaN), conversation(1.7)], expected: 1 },
  ])('messages: $expected from $conversations', ({ conversations, expected }) => {
    expect(unreadMessages(conversations)).toBe(expected)
  })

  it('voicemails count those never played', () => {
    expect(unreadVoicemails([voicemail(1, null), voicemail(2, '2026-01-01T00:00:00Z'), voicemail(3, null)])).toBe(2)
    expect(unreadVoicemails(undefined)).toBe(0)
  })

  it.each([
    [0, 'Orvane — Private phone access'],
    [1, '(1) Orvane'],
    [12, '(12) Orvane'],
  ])('the title with %i unread is %s', (count, title) => {
    expect(titleWithCount(count, 'Orvane — Private phone access')).toBe(title)
  })

  it.each([[1, '1'], [99, '99'], [100, '99+']])('a badge of %i reads %s', (count, text) => {
    expect(badgeText(count)).toBe(text)
  })
})

describe('unread count for the desktop host', () => {
  it('sends each change once, as a whole number of at least 0', async () => {
    const invoke = vi.fn(async () => null)
    const reporter = createUnreadReporter(invoke)
    for (const count of [0, 3, 3, 2.9, -1, 0, 5]) reporter.report(count)
    await Promise.resolve()
    await Promise.resolve()
    expect(invoke.mock.calls).toEqual([
      ['unread_count_set', { count: 0 }],
      ['unread_count_set', { count: 3 }],
      ['unread_count_set', { count: 2 }],
      ['unread_count_set', { count: 0 }],
      ['unread_count_set', { count: 5 }],
    ])
  })

  it.each([
    ['refuses it', () => Promise.reject(new Error('unknown command: unread_count_set'))],
    ['throws at once', () => { throw new Error('The desktop host bridge is not available') }],
  ])('logs only once when the host %s, and goes on sending', async (_, failing) => {
    const invoke = vi.fn(failing)
    const log = vi.fn()
    const reporter = createUnreadReporter(invoke, log)
    reporter.report(1)
    reporter.report(2)
    reporter.report(3)
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(3))
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(log).toHaveBeenCalledTimes(1)
    expect(log.mock.calls[0][0]).toMatch(/did not take the unread count/)
  })
})
