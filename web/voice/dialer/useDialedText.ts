import { useCallback, useEffect } from 'react'
import { normalizePhoneNumber } from '../../core/phone'
import { useSessionDraft } from '../../core/storage'

export const DIALED_TEXT_KEY = 'orv_dialer_number'
export const DIGIT_LIMIT = 11

/** A leading "+" and the next eleven characters, otherwise the first eleven. */
export function cutToDigitLimit(text: string): string {
  return text.startsWith('+') ? `+${text.slice(1, 1 + DIGIT_LIMIT)}` : text.slice(0, DIGIT_LIMIT)
}

function digitCount(text: string): number {
  return text.startsWith('+') ? text.length - 1 : text.length
}

/** The dialled text, kept for the tab's session; a route's number replaces it when it changes. */
export function useDialedText(routePhone: string | undefined) {
  const [text, setText] = useSessionDraft(DIALED_TEXT_KEY)

  useEffect(() => {
    setText((latest) => cutToDigitLimit(latest))
  }, [setText])

  useEffect(() => {
    if (routePhone) setText(cutToDigitLimit(normalizePhoneNumber(routePhone)))
  }, [routePhone, setText])

  const press = useCallback(
    (key: string) => setText((latest) => (digitCount(latest) >= DIGIT_LIMIT ? latest : latest + key)),
    [setText],
  )
  const backspace = useCallback(() => setText((latest) => latest.slice(0, -1)), [setText])
  const replace = useCallback((number: string) => setText(cutToDigitLimit(normalizePhoneNumber(number))), [setText])

  return { text, press, backspace, replace }
}
