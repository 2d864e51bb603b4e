import { AsYouType } from 'libphonenumber-js/core'
import { asText, HOME_REGION } from './phone'
import { PHONE_METADATA } from './phoneMetadata'

// Apart from the other phone helpers because only the dialer's keypad display needs it: the
// as-you-type formatter's code then loads with the dialer (the metadata stays shared).

/** The keypad display of partly typed digits, formatted as far as they go. */
export function formatPhoneInput(value: unknown = ''): string {
  return new AsYouType(HOME_REGION, PHONE_METADATA).input(asText(value))
}
