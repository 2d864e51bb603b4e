import { normalizePhoneNumber } from '../phone'

/** A link that asks the app to call a number or to write to it. It never dials or sends by itself. */
export type PhoneLink = { kind: 'tel'; number: string } | { kind: 'sms'; number: string; body: string }

export type LinkReading = { ok: true; link: PhoneLink } | { ok: false; message: string }

// Longer than any real phone link with a text message; anything beyond is refused unread.
export const MAX_LINK_LENGTH = 4096

export const NOT_A_PHONE_LINK = 'This is not a phone link Orvane can open.'
export const NO_NUMBER = 'This link does not name a phone number.'
export const BAD_NUMBER = 'This link does not hold a phone number Orvane can use.'
export const BAD_ENCODING = 'This link is damaged: its text cannot be read.'
export const TOO_LONG = 'This link is too long to be a phone link.'

const refuse = (message: string): LinkReading => ({ ok: false, message })

function percentDecode(text: string): string | null {
  try {
    return decodeURIComponent(text)
  } catch {
    return null
  }
}

/**
 * The canonical number of a written phone number, or null when it is not plausibly one: digits
 * with visual separators (spaces, "-", ".", "(", ")"), either a global number led by "+" or a
 * national number of the home region. Letters, "*", "#" and anything else are refused.
 */
export function linkNumber(written: string): string | null {
  const text = written.trim()
  if (!/^\+?[\d\s().-]+$/.test(text)) return null
  const digits = text.replace(/\D/g, '')
  if (text.startsWith('+')) {
    if (digits.length < 7 || digits.length > 15 || digits.startsWith('0')) return null
  } else if (!(digits.length === 10 || (digits.length === 11 && digits.startsWith('1')))) {
    return null
  }
  const canonical = normalizePhoneNumber(text)
  if (!/^\+[1-9]\d{6,14}$/.test(canonical)) return null
  // A global number keeps the digits it was written with; the helpers would add a "+1" to ten of them.
  if (text.startsWith('+') && canonical !== `+${digits}`) return null
  // A North American number is "+1" and ten digits; the helpers let other lengths through.
  if (canonical.startsWith('+1') && canonical.length !== 12) return null
  return canonical
}

/** The number of one `tel:` subscriber: what comes before its parameters (";ext=", ";phone-context=", ...). */
function subscriberNumber(subscriber: string): LinkReading | string {
  const decoded = percentDecode(subscriber.split(';', 1)[0])
  if (decoded === null) return refuse(BAD_ENCODING)
  if (decoded.trim() === '') return refuse(NO_NUMBER)
  return linkNumber(decoded) ?? refuse(BAD_NUMBER)
}

function readBody(query: string): string | null {
  let body = ''
  for (const field of query.split('&')) {
    const equals = field.indexOf('=')
    const name = equals < 0 ? field : field.slice(0, equals)
    if (name.toLowerCase() !== 'body') continue
    const value = percentDecode(equals < 0 ? '' : field.slice(equals + 1))
    if (value === null) return null
    body = value
  }
  return body
}

/**
 * Reads a `tel:` link (RFC 3966) or an `sms:` link (RFC 5724: one or more recipients, of which
 * the first is taken, and an optional percent-encoded `body`). Anything else is refused with a
 * message for the member.
 */
export function readPhoneLink(uri: unknown): LinkReading {
  if (typeof uri !== 'string') return refuse(NOT_A_PHONE_LINK)
  if (uri.length > MAX_LINK_LENGTH) return refuse(TOO_LONG)
  const match = /^\s*(tel|sms):(.*)$/is.exec(uri)
  if (!match) return refuse(NOT_A_PHONE_LINK)
  const scheme = match[1].toLowerCase()
  const rest = match[2].trim()

  if (scheme === 'tel') {
    const number = subscriberNumber(rest)
    return typeof number === 'string' ? { ok: true, link: { kind: 'tel', number } } : number
  }

  const question = rest.indexOf('?')
  const recipients = question < 0 ? rest : rest.slice(0, question)
  const first = recipients.split(',', 1)[0]
  const number = subscriberNumber(first)
  if (typeof number !== 'string') return number
  const body = question < 0 ? '' : readBody(rest.slice(question + 1))
  if (body === null) return refuse(BAD_ENCODING)
  return { ok: true, link: { kind: 'sms', number, body } }
}

/**
 * A link the desktop host handed over, checked like one read from a URL: the host passes on
 * what the system gave it, so the number is read again here.
 */
export function hostLink(value: unknown): LinkReading {
  if (typeof value !== 'object' || value === null) return refuse(NOT_A_PHONE_LINK)
  const record = value as Record<string, unknown>
  if (record.kind !== 'tel' && record.kind !== 'sms') return refuse(NOT_A_PHONE_LINK)
  if (typeof record.number !== 'string' || record.number.length > MAX_LINK_LENGTH) return refuse(BAD_NUMBER)
  if (record.number.trim() === '') return refuse(NO_NUMBER)
  const number = linkNumber(record.number)
  if (!number) return refuse(BAD_NUMBER)
  if (record.kind === 'tel') return { ok: true, link: { kind: 'tel', number } }
  const body = typeof record.body === 'string' ? record.body : ''
  if (body.length > MAX_LINK_LENGTH) return refuse(TOO_LONG)
  return { ok: true, link: { kind: 'sms', number, body } }
}
