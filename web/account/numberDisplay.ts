import type { AvailableNumber, NumberStatus } from '../core/records'

// The display rules of the number section, kept apart from the markup so the
// edge cases (missing values, odd service settings) are easy to see in one place.

const UNLIMITED = '∞'
const DEFAULT_COOLDOWN_HOURS = '12'

export function remainingTexts(status: NumberStatus): string {
  const remaining = status.text_usage?.remaining
  return remaining === undefined || remaining === null ? UNLIMITED : String(remaining)
}

export function remainingMinutes(status: NumberStatus): string {
  const remaining = status.call_usage?.minutes_remaining
  return remaining === undefined || remaining === null ? UNLIMITED : Number(remaining).toFixed(1)
}

/** Whole minutes left before another number may be started, or null when there is no wait. */
export function cooldownMinutes(status: NumberStatus): number | null {
  const seconds = status.cooldown?.cooldown_seconds ?? 0
  return seconds > 0 ? Math.ceil(seconds / 60) : null
}

/** The hours quoted in the burn dialog; "0" is a real setting, only absent or empty falls back. */
export function cooldownHours(status: NumberStatus): string {
  const hours = status.config?.burn_cooldown_hours
  return hours === undefined || hours === null || hours === '' ? DEFAULT_COOLDOWN_HOURS : hours
}

/** Only the exact text "true" switches the sponsored placeholder on. */
export function adsEnabled(status: NumberStatus): boolean {
  return status.config?.ads_enabled === 'true'
}

export function resultPlace(result: AvailableNumber): string {
  return [result.locality, result.region].filter(Boolean).join(', ')
}

export type NumberSectionState = 'loading' | 'active' | 'picker' | 'pending'

export function numberSectionState(status: NumberStatus | null): NumberSectionState {
  if (!status) return 'loading'
  if (status.number) return 'active'
  return status.telephony?.available ? 'picker' : 'pending'
}

/** The message of a failed operation, as the screens show it. */
export function failureMessage(error: unknown): string {
  if (error instanceof Error && error.message) return error.message
  return 'Request failed'
}
