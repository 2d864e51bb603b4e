import { useState } from 'react'
import { useLocation } from 'react-router'

/** Navigation state that asks the dialer to open the call history (a missed-call notification's click). */
export const OPEN_CALL_HISTORY = { openHistory: true } as const

/** The history sheet's open state: opened by the member, or by a navigation that asked for it. */
export function useHistoryOpen(): [boolean, (open: boolean) => void] {
  const location = useLocation()
  const [open, setOpen] = useState(false)
  // Each navigation that asks opens the sheet once; closing it answers that navigation.
  const [answered, setAnswered] = useState<string | null>(null)
  const asked = (location.state as { openHistory?: unknown } | null)?.openHistory === true && answered !== location.key
  const set = (value: boolean) => {
    setOpen(value)
    if (!value) setAnswered(location.key)
  }
  return [open || asked, set]
}
