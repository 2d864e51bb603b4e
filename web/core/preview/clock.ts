import { parseServiceTimestamp } from '../timestamps'

// How the preview dates its fictional records: either a span before the moment the records
// are stamped, or a wall-clock time on an earlier local calendar day.

export type Clock = () => Date

const MINUTE = 60_000

/** The ISO UTC text of `minutes` before `at`. */
export function minutesAgo(at: Date, minutes: number): string {
  return new Date(at.getTime() - minutes * MINUTE).toISOString()
}

/**
 * The ISO UTC text of a local wall-clock time ("9:23" or "9:34:48") on the local calendar
 * day `days` before the day of `at`. Built from calendar fields, not by subtracting hours,
 * so that daylight-saving days keep their wall-clock times.
 */
export function dayAt(at: Date, days: number, time: string): string {
  const [hours, minutes, seconds = 0] = time.split(':').map(Number)
  return new Date(at.getFullYear(), at.getMonth(), at.getDate() - days, hours, minutes, seconds).toISOString()
}

/** Milliseconds of a stored timestamp for ordering; unreadable ones sort as the oldest. */
export function instantOf(timestamp: unknown): number {
  return parseServiceTimestamp(timestamp)?.getTime() ?? Number.NEGATIVE_INFINITY
}

/** Ascending comparison of two instants that stays consistent for unreadable ones. */
export function compareInstants(a: number, b: number): number {
  return a === b ? 0 : a < b ? -1 : 1
}
