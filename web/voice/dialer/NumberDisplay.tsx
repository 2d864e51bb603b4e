import { useEffect, useRef, useState } from 'react'
import { formatPhoneNumber } from '../../core/phone'
import { formatPhoneInput } from '../../core/phoneInput'
import type { Contact } from '../../core/records'

export const REVEAL_MS = 5000

export function displayNumber(text: string): string {
  if (!text) return ''
  return text.startsWith('+') ? formatPhoneNumber(text) : formatPhoneInput(text)
}

function nameSize(name: string): string {
  if (name.length > 18) return 'text-lg'
  if (name.length > 12) return 'text-xl'
  return 'text-2xl'
}

/** The dialled number, or the matching contact's name with a five-second peek at the number. */
export function NumberDisplay({ text, contact }: { text: string; contact: Contact | undefined }) {
  // A change of the text or of the contact ends a reveal for good, even if both come back.
  const subject = `${contact?.id ?? ''}:${text}`
  const [revealed, setRevealed] = useState<string | null>(null)
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined)
  useEffect(() => () => clearTimeout(timer.current), [])
  if (revealed !== null && revealed !== subject) setRevealed(null)

  const shown = displayNumber(text)
  const revealing = revealed === subject

  if (contact && !revealing) {
    const reveal = () => {
      clearTimeout(timer.current)
      setRevealed(subject)
      timer.current = setTimeout(() => setRevealed(null), REVEAL_MS)
    }
    return (
      <button
        type="button"
        aria-label={`Show phone number for ${contact.name}`}
        title="Show number for 5 seconds"
        onClick={reveal}
        className={`min-w-0 flex-1 truncate text-center font-semibold text-orv-ink ${nameSize(contact.name)}`}
      >
        {contact.name}
      </button>
    )
  }
  return (
    <output aria-label="Dialed number" className={`min-w-0 flex-1 truncate text-center font-mono text-orv-ink ${shown.length >= 14 ? 'text-xl' : 'text-2xl'}`}>
      {shown}
    </output>
  )
}
