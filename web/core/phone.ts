import { parsePhoneNumberFromString } from 'libphonenumber-js/core'
import { PHONE_METADATA } from './phoneMetadata'
import type { Contact } from './records'

// Numbers written without a country code are taken as numbers of the United States.
export const HOME_REGION = 'US'

export function asText(value: unknown): string {
  return value === undefined || value === null ? '' : String(value)
}

/**
 * The canonical (E.164) form of a typed or received number. Numbers the metadata rejects
 * but that are shaped like North American numbers (area code 555, say) still become
 * "+1" and ten digits; text no rule recognises comes back trimmed.
 */
export function normalizePhoneNumber(value: unknown = ''): string {
  const trimmed = asText(value).trim()
  const parsed = parsePhoneNumberFromString(trimmed, HOME_REGION, PHONE_METADATA)
  if (parsed?.isValid()) return parsed.number

  const digits = trimmed.replace(/\D/g, '')
  if (digits.length === 10) return `+1${digits}`
  if (digits.length === 11 && digits.startsWith('1')) return `+${digits}`
  // Read again: the digits alone may form a number the text around them hid ("+1 13.x107"), and
  // a canonical number must come back unchanged when it is normalised again.
  if (trimmed.startsWith('+')) {
    const plain = parsePhoneNumberFromString(`+${digits}`, PHONE_METADATA)
    return plain?.isValid() ? plain.number : `+${digits}`
  }
  return trimmed
}

/** US numbers in their national format, every other number internationally, anything else as given. */
export function formatPhoneNumber(value: unknown = ''): string {
  const parsed = parsePhoneNumberFromString(normalizePhoneNumber(value), PHONE_METADATA)
  if (!parsed) return asText(value)
  return parsed.country === HOME_REGION ? parsed.formatNational() : parsed.formatInternational()
}

/** Contacts are stored canonical, so only the looked-up text is normalised. */
export function contactForNumber(contacts: readonly Contact[] | null = [], value: unknown = ''): Contact | undefined {
  const canonical = normalizePhoneNumber(value)
  return (contacts ?? []).find((contact) => contact.phone_number === canonical)
}

/** First letters of the first and last word of a name, or "?" for a blank one. */
export function contactInitials(name: unknown = ''): string {
  const words = asText(name).trim().split(/\s+/).filter(Boolean)
  if (words.length === 0) return '?'
  // Whole characters, so a name that starts with an emoji or an astral letter keeps it intact.
  const initial = (word: string) => [...word][0]
  const initials = words.length === 1 ? initial(words[0]) : initial(words[0]) + initial(words[words.length - 1])
  return initials.toUpperCase()
}
