// Service timestamps are ISO 8601 text; one without a zone is UTC. Every screen that shows
// one goes through these functions, so the same instant reads the same everywhere.

export const TIME_UNAVAILABLE = 'Time unavailable'

const ZONELESS = /^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?$/

// Extended ISO 8601 (with a space allowed before the time, as RFC 3339 does): a date,
// optionally followed by a time that then carries its zone.
const ISO_8601 =
  /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(?:(Z)|([+-])(\d{2})(?::?(\d{2}))?))?$/

// The engine's own date parser also accepts loose text ("12", "May 1"); ours reads ISO 8601 only.
function parseIso(text: string): Date | undefined {
  const match = ISO_8601.exec(text)
  if (!match) return undefined
  const [year, month, day, hour, minute, second] = match.slice(1, 7).map((part) => Number(part ?? 0))
  const millis = Number(`${match[7] ?? ''}000`.slice(0, 3))
  const hasTime = match[4] !== undefined
  if (hasTime && match[8] === undefined && match[9] === undefined) return undefined
  const offsetHours = Number(match[10] ?? 0)
  const offsetMinutes = Number(match[11] ?? 0)
  if (hour > 23 || minute > 59 || second > 59 || offsetHours > 23 || offsetMinutes > 59) return undefined

  const date = new Date(0)
  date.setUTCFullYear(year, month - 1, day)
  // A day or month out of range rolls over into another date; that text names no real day.
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return undefined
  const sign = match[9] === '-' ? -1 : 1
  date.setUTCHours(hour, minute, second, millis)
  date.setTime(date.getTime() - sign * (offsetHours * 60 + offsetMinutes) * 60_000)
  return date
}

/** The instant of a service timestamp, or undefined when the text is empty or unreadable. */
export function parseServiceTimestamp(value: unknown): Date | undefined {
  const text = (value === undefined || value === null ? '' : String(value)).trim()
  if (!text) return undefined
  return parseIso(ZONELESS.test(text) ? `${text.replace(' ', 'T')}Z` : text)
}

// The platform's default locale decides the wording; formatters are built once.
let dateTimeFormat: Intl.DateTimeFormat | undefined
let timeFormat: Intl.DateTimeFormat | undefined

function withDate(): Intl.DateTimeFormat {
  dateTimeFormat ??= new Intl.DateTimeFormat(undefined, { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' })
  return dateTimeFormat
}

function timeOnly(): Intl.DateTimeFormat {
  timeFormat ??= new Intl.DateTimeFormat(undefined, { hour: 'numeric', minute: '2-digit' })
  return timeFormat
}

/** Month, day, hour and minute in local time. */
export function formatDateTime(value: unknown): string {
  const instant = parseServiceTimestamp(value)
  return instant ? withDate().format(instant) : TIME_UNAVAILABLE
}

/** Hour and minute for an instant of today's local date, month and day as well otherwise. */
export function formatShortTime(value: unknown, now: Date | number = new Date()): string {
  const instant = parseServiceTimestamp(value)
  if (!instant) return TIME_UNAVAILABLE
  const today = new Date(now)
  const sameDay =
    instant.getFullYear() === today.getFullYear() &&
    instant.getMonth() === today.getMonth() &&
    instant.getDate() === today.getDate()
  return (sameDay ? timeOnly() : withDate()).format(instant)
}
