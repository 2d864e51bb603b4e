import { Check, Speaker } from 'lucide-react'
import { useRef, useState } from 'react'
import { CallSheet } from '../CallSheet'
import { messageOf } from '../engine/context'
import { canChooseSpeaker, listSpeakers, localSpeakerChoice, type SpeakerOption } from './speakerChoice'

function failureText(error: unknown): string {
  return messageOf(error) || 'The speaker could not be changed.'
}

/**
 * Lists the audio outputs and moves the call to the chosen one. Browsers that cannot route
 * a page's audio get nothing here: their speaker button stays as it is.
 */
export function SpeakerMenu({ setOutputDevice, buttonClassName, showLabel = false }: { setOutputDevice(deviceId: string): Promise<void>; buttonClassName: string; showLabel?: boolean }) {
  const [supported] = useState(canChooseSpeaker)
  const [open, setOpen] = useState(false)
  const opener = useRef<HTMLButtonElement>(null)
  const [outputs, setOutputs] = useState<SpeakerOption[] | null>(null)
  const [chosen, setChosen] = useState('')
  const [error, setError] = useState('')
  if (!supported) return null

  const openMenu = (next: boolean) => {
    setOpen(next)
    if (!next) return
    setError('')
    setOutputs(null)
    setChosen(localSpeakerChoice.read())
    listSpeakers().then(setOutputs, (failure: unknown) => {
      setOutputs([])
      setError(failureText(failure))
    })
  }
  const choose = (deviceId: string) => {
    setError('')
    setOutputDevice(deviceId).then(
      () => {
        setChosen(deviceId)
        setOpen(false)
      },
      (failure: unknown) => setError(failureText(failure)),
    )
  }

  return (
    <>
      <button ref={opener} type="button" aria-label="Choose speaker" title="Choose speaker" onClick={() => openMenu(true)} className={buttonClassName}>
        <Speaker size={18} aria-hidden="true" />
        {showLabel && 'Speaker'}
      </button>
      <CallSheet open={open} onOpenChange={openMenu} title="Speaker" closeLabel="Close speaker list" opener={opener}>
        {error && (
          <p role="alert" className="text-sm text-red-300">
            {error}
          </p>
        )}
        {outputs === null && <div className="h-12 animate-pulse rounded-2xl bg-orv-raised" />}
        {outputs?.length === 0 && !error && <p className="text-sm text-orv-gray">No audio outputs were found.</p>}
        {outputs && outputs.length > 0 && (
          <ul aria-label="Audio outputs" className="flex flex-col gap-1">
            {outputs.map((output) => (
              <li key={output.deviceId}>
                <button
                  type="button"
                  aria-pressed={output.deviceId === chosen}
                  onClick={() => choose(output.deviceId)}
                  className="flex w-full items-center gap-2 rounded-xl px-3 py-2.5 text-left text-sm text-orv-ink hover:bg-orv-raised"
                >
                  <span className="min-w-0 flex-1 truncate">{output.label}</span>
                  {output.deviceId === chosen && <Check size={16} className="text-orv-green" aria-hidden="true" />}
                </button>
              </li>
            ))}
          </ul>
        )}
      </CallSheet>
    </>
  )
}
