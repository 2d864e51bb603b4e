import { contactForNumber, formatPhoneNumber } from '../core/phone'
import type { Contact, Conversation, Voicemail } from '../core/records'
import type { LiveCall } from '../voice/voiceState'

// Which changes deserve a system notification, and what it says. The first list a page loads
// only sets the baseline: what was there before the page opened is not news.

/** Conversations whose newest message is an inbound text that arrived since the last list. */
export function newInboundTexts(before: readonly Conversation[] | undefined, after: readonly Conversation[] | undefined): Conversation[] {
  if (!before || !after) return []
  const earlier = new Map(before.map((c) => [c.remote_number, c]))
  return after.filter((c) => {
    if (c.direction !== 'inbound' || c.unread_count <= 0) return false
    const was = earlier.get(c.remote_number)
    return !was || c.unread_count > was.unread_count || c.timestamp !== was.timestamp
  })
}

/** Unplayed voicemails that were not in the last list. */
export function newVoicemails(before: readonly Voicemail[] | undefined, after: readonly Voicemail[] | undefined): Voicemail[] {
  if (!before || !after) return []
  const known = new Set(before.map((v) => v.id))
  return after.filter((v) => !v.read_at && !known.has(v.id))
}

/** An offer that went away without being answered or declined by the member. */
export function missedOffer(before: LiveCall | null, offered: LiveCall | null, active: LiveCall | null): LiveCall | null {
  if (!before || before === offered || before.declined) return null
  if (active && (active === before || (active.id !== undefined && active.id === before.id))) return null
  return before
}

/** The caller of an offer, as the engine records it. */
export function offerNumber(call: LiveCall): string {
  return call.parameters.From || call.from || ''
}

/** A contact's name, else the number in display form, else "Unknown". */
export function whoIs(number: string, contacts: readonly Contact[]): string {
  if (!number || number === 'Unknown') return 'Unknown'
  return contactForNumber(contacts, number)?.name || formatPhoneNumber(number)
}

export interface NoticeText {
  title: string
  body: string
  tag: string
}

export function textNotice(conversation: Conversation, contacts: readonly Contact[], showText: boolean): NoticeText {
  return {
    title: whoIs(conversation.remote_number, contacts),
    body: showText ? conversation.body : 'New message',
    tag: `orvane-message-${conversation.remote_number}`,
  }
}

export function missedCallNotice(number: string, contacts: readonly Contact[]): NoticeText {
  return { title: 'Missed call', body: whoIs(number, contacts), tag: `orvane-missed-${number || 'unknown'}` }
}

export function voicemailNotice(voicemail: Voicemail, contacts: readonly Contact[]): NoticeText {
  return { title: 'New voicemail', body: whoIs(voicemail.remote_number, contacts), tag: `orvane-voicemail-${voicemail.remote_number}` }
}
