import { formatPhoneNumber } from '../phone'
import type { PhoneLink } from './phoneLink'

// The drafts the Call and Messages screens keep in session storage; a link fills them in and
// the screen, opened afresh, shows them. Nothing is dialled or sent.
export const DIALED_TEXT_KEY = 'orv_dialer_number'
export const COMPOSE_TO_KEY = 'orv_compose_to'
export const COMPOSE_BODY_KEY = 'orv_compose_body'
export const MESSAGE_DRAFT_PREFIX = 'orv_message_draft:'

/** Whether the member already has a conversation with a number. */
export type ConversationCheck = (number: string) => Promise<boolean>

/**
 * Puts what a link brings into the screens' drafts and answers the path of the screen to show:
 * the Call screen with the number for a `tel` link; for an `sms` link the conversation with the
 * number when there is one (its composer holding the text), else a new message to the number.
 */
export async function prepareLink(link: PhoneLink, hasConversation: ConversationCheck): Promise<string> {
  const path = encodeURIComponent(link.number)
  if (link.kind === 'tel') {
    sessionStorage.setItem(DIALED_TEXT_KEY, link.number)
    return `/dialer/${path}`
  }
  // A failed look-up only means the member gets a new message instead of the thread.
  const existing = await hasConversation(link.number).catch(() => false)
  if (existing) {
    // An empty text leaves a draft the member already wrote to this number alone.
    if (link.body) sessionStorage.setItem(MESSAGE_DRAFT_PREFIX + link.number, link.body)
    return `/messages/${path}`
  }
  sessionStorage.setItem(COMPOSE_TO_KEY, formatPhoneNumber(link.number))
  // A text left from an earlier message to someone else must not go to this number.
  if (link.body) sessionStorage.setItem(COMPOSE_BODY_KEY, link.body)
  else sessionStorage.removeItem(COMPOSE_BODY_KEY)
  return '/messages'
}
