import { useEffect, useId, useState } from 'react'
import { Mic } from 'lucide-react'
import {
  DEFAULT_INPUT,
  SAME_AS_CALL,
  browserMicrophone,
  choiceAfterChange,
  microphoneChoice,
  microphoneOptions,
  outputOptions,
  ringOutputChoice,
} from '../voice/engine/devices'
import { canChooseSpeaker } from '../voice/speaker/speakerChoice'
import { useChoice, useDevices, useInputLevel, useMicrophoneTest, type TestPhase } from './microphoneHooks'

const selectClass = 'orv-input mt-1 w-full rounded-xl border border-orv-line bg-orv-raised px-3 py-2 text-sm text-orv-ink'
const buttonClass =
  'mt-3 inline-flex items-center gap-2 rounded-xl border border-orv-line px-4 py-2.5 text-sm font-semibold text-orv-ink hover:bg-orv-raised disabled:opacity-50'

const TEST_TEXT: Record<TestPhase, string> = {
  idle: '',
  recording: 'Recording three seconds… speak now.',
  playing: 'Playing back…',
  done: 'That is how you sound on a call.',
  failed: 'The recording could not be played back.',
}

function canUseMicrophone(): boolean {
  return typeof navigator !== 'undefined' && typeof navigator.mediaDevices?.getUserMedia === 'function'
}

function LevelMeter({ level }: { level: number }) {
  const percent = Math.round(level * 100)
  return (
    <div
      role="meter"
      aria-label="Input level"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent}
      className="mt-3 h-2.5 w-full overflow-hidden rounded-full bg-orv-raised"
    >
      <div className="h-full rounded-full bg-orv-green transition-[width] duration-100" style={{ width: `${percent}%` }} />
    </div>
  )
}

/** The microphone calls use and where the ring sounds, in this browser. */
export function MicrophoneCard({ className }: { className: string }) {
  const [usable] = useState(canUseMicrophone)
  const [ringChoosable] = useState(canChooseSpeaker)
  const [devices, refresh] = useDevices()
  const [asked, setAsked] = useState(false)
  const microphone = useChoice(microphoneChoice)
  const ringOutput = useChoice(ringOutputChoice)
  const { named, inputs } = microphoneOptions(devices ?? [])
  // Names are the browser's sign that the member allowed a microphone; until then nothing is opened unasked.
  const meter = useInputLevel(microphone, usable && (named || asked), refresh)
  const { phase, start: startTest, playerRef, available: testable } = useMicrophoneTest(meter.stream)
  const micId = useId()
  const ringId = useId()

  // A stored choice whose device is gone goes back to the default (the page's watch says so).
  useEffect(() => {
    if (!devices) return
    void browserMicrophone.settle()
    const ring = choiceAfterChange(ringOutputChoice.read(), devices, 'audiooutput', SAME_AS_CALL)
    if (ring.fellBack) ringOutputChoice.write(ring.choice)
  }, [devices])

  if (!usable) return null
  const outputs = outputOptions(devices ?? [])
  const testing = phase === 'recording' || phase === 'playing'

  return (
    <section aria-label="Microphone and ringer" className={className}>
      <h2 className="font-semibold text-orv-ink">Microphone and ringer</h2>

      <label htmlFor={micId} className="mt-3 block text-sm text-orv-ink">
        Microphone
      </label>
      <select id={micId} value={microphone} onChange={(event) => microphoneChoice.write(event.target.value)} className={selectClass}>
        <option value={DEFAULT_INPUT}>Default microphone</option>
        {inputs.map((input) => (
          <option key={input.deviceId} value={input.deviceId}>
            {input.label}
          </option>
        ))}
        {microphone !== DEFAULT_INPUT && !inputs.some((input) => input.deviceId === microphone) && (
          <option value={microphone}>Chosen microphone</option>
        )}
      </select>

      {!named && !asked && (
        <>
          <p className="mt-2 text-xs text-orv-gray">Allow microphone access to see your microphones by name and check the level.</p>
          <button type="button" onClick={() => setAsked(true)} className={buttonClass}>
            <Mic aria-hidden className="size-4" />
            Allow microphone access
          </button>
        </>
      )}
      {meter.error && (
        <p role="alert" className="mt-2 text-sm text-red-300">
          The microphone could not be opened: {meter.error}
        </p>
      )}
      {(named || asked) && !meter.error && (
        <>
          <LevelMeter level={meter.level} />
          {testable && (
            <button type="button" onClick={startTest} disabled={!meter.stream || testing} className={buttonClass}>
              <Mic aria-hidden className="size-4" />
              Test microphone
            </button>
          )}
          <p aria-live="polite" className="mt-2 min-h-4 text-xs text-orv-gray">
            {TEST_TEXT[phase]}
          </p>
          {/* The test's playback; its sound is the point, it shows nothing. */}
          <audio ref={playerRef} hidden />
        </>
      )}

      {ringChoosable && (
        <>
          <label htmlFor={ringId} className="mt-4 block text-sm text-orv-ink">
            Ring on
          </label>
          <select id={ringId} value={ringOutput} onChange={(event) => ringOutputChoice.write(event.target.value)} className={selectClass}>
            <option value={SAME_AS_CALL}>Same as the call</option>
            {outputs.map((output) => (
              <option key={output.deviceId} value={output.deviceId}>
                {output.label}
              </option>
            ))}
            {ringOutput !== SAME_AS_CALL && !outputs.some((output) => output.deviceId === ringOutput) && (
              <option value={ringOutput}>Chosen output</option>
            )}
          </select>
        </>
      )}
      <p className="mt-2 text-xs text-orv-gray">
        Kept in this browser. The next call uses this microphone, and a call in progress moves to it. Choose another output for the ring when your headset is
        not on.
      </p>
    </section>
  )
}
