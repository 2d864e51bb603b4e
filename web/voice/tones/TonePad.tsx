import { Grid3x3 } from 'lucide-react'
import { useRef, useState, type KeyboardEvent } from 'react'
import { CallSheet } from '../CallSheet'
import { messageOf } from '../engine/context'

const TONE_KEYS = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '*', '0', '#']

function failureText(error: unknown): string {
  return messageOf(error) || 'The tone could not be sent.'
}

/** During a connected call: a pad whose keys reach the far end as tones (phone menus), typed or pressed. */
export function TonePad({ sendDigits, buttonClassName, showLabel = false }: { sendDigits(digits: string): Promise<void>; buttonClassName: string; showLabel?: boolean }) {
  const [open, setOpen] = useState(false)
  const opener = useRef<HTMLButtonElement>(null)
  const [sent, setSent] = useState('')
  const [error, setError] = useState('')

  const send = (key: string) => {
    setError('')
    sendDigits(key).then(
      () => setSent((keys) => keys + key),
      (failure: unknown) => setError(failureText(failure)),
    )
  }
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.ctrlKey || event.metaKey || event.altKey || !TONE_KEYS.includes(event.key)) return
    event.preventDefault()
    send(event.key)
  }
  const openPad = (next: boolean) => {
    if (next) {
      setSent('')
      setError('')
    }
    setOpen(next)
  }

  return (
    <>
      <button ref={opener} type="button" aria-label="Keypad" title="Keypad" onClick={() => openPad(true)} className={buttonClassName}>
        <Grid3x3 size={18} aria-hidden="true" />
        {showLabel && 'Keypad'}
      </button>
      <CallSheet open={open} onOpenChange={openPad} title="Keypad" closeLabel="Close keypad" onKeyDown={onKeyDown} opener={opener}>
        <output aria-label="Keys sent" className="block h-8 truncate text-center font-mono text-xl tracking-[0.2em] text-orv-ink">
          {sent}
        </output>
        {error && (
          <p role="alert" className="text-center text-sm text-red-300">
            {error}
          </p>
        )}
        <div role="group" aria-label="Tones" className="grid grid-cols-3 gap-2">
          {TONE_KEYS.map((key) => (
            <button
              key={key}
              type="button"
              aria-label={`Send ${key}`}
              onClick={() => send(key)}
              className="h-12 rounded-2xl border border-orv-line bg-orv-raised font-mono text-xl text-orv-ink hover:bg-orv-line active:bg-orv-line"
            >
              {key}
            </button>
          ))}
        </div>
      </CallSheet>
    </>
  )
}
