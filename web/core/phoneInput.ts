import { AsYouType } from 'libphonenumber-js/max'
import { asText, HOME_REGION } from './phone'

// Apart from the other phone helpers because only the dialer's keypad display needs it: the
// as-you-type formatter's code then loads with the dialer (the metadata stays shared).

/** The keypad display of partly typed digits, formatted as far as they go. */
export function formatPhoneInput(value: unknown = ''): string {
  return new AsYouType(HOME_REGION).input(asText(value))
}
