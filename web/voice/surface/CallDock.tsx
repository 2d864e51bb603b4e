import { CornerUpLeft, Mic, MicOff, Phone, PhoneIncoming, PhoneOff, Volume2 } from 'lucide-react'
import { useRef, type ReactNode } from 'react'
import { formatElapsed, useSecondClock } from '../elapsed'
import { SpeakerMenu } from '../speaker/SpeakerMenu'
import { TonePad } from '../tones/TonePad'
import type { Voice } from '../voiceState'
import type { CallSurfaceSnapshot } from './callSurface'
import { useDockClearance } from './dockClearance'

interface CallDockProps {
  snapshot: CallSurfaceSnapshot
  voice: Pick<Voice, 'answer' | 'reject' | 'toggleMute' | 'setOutputDevice' | 'hangup' | 'sendDigits'>
  onOpenOrigin(): void
}

const DOCK_BUTTON = 'grid size-10 shrink-0 place-items-center rounded-full'

function DockButton({ label, title, onClick, tone = 'plain', children }: { label: string; title: string; onClick(): void; tone?: 'plain' | 'green' | 'red' | 'on'; children: ReactNode }) {
  const tones = {
    plain: 'bg-orv-raised text-orv-ink hover:bg-orv-line',
    on: 'bg-orv-greenSoft text-orv-green',
    green: 'bg-orv-green text-black hover:brightness-110',
    red: 'bg-red-600 text-white hover:bg-red-500',
  }
  return (
    <button type="button" aria-label={label} title={title} onClick={onClick} className={`${DOCK_BUTTON} ${tones[tone]}`}>
      {children}
    </button>
  )
}

/** The current call on every screen of the main window. */
export function CallDock({ snapshot, voice, onOpenOrigin }: CallDockProps) {
  const started = snapshot.startedAt
  const now = useSecondClock(started !== null)
  const offered = snapshot.direction === 'incoming' && snapshot.status === 'incoming'
  const ignore = () => undefined
  const ref = useRef<HTMLElement>(null)
  useDockClearance(ref)
  // Above the bottom navigation at every width (its tabs reach under a corner card on wide
  // windows too); the screens keep their content above the dock while it shows.
  return (
    <section
      ref={ref}
      aria-label="Active call"
      className="orv-call-dock fixed inset-x-2 z-50 flex flex-wrap items-center justify-end gap-2 rounded-2xl border border-orv-line bg-orv-panel/95 p-2 shadow-xl backdrop-blur md:inset-x-auto md:right-4 md:w-full md:max-w-md"
    >
      <button type="button" onClick={onOpenOrigin} className="flex min-w-[8rem] flex-1 items-center gap-3 rounded-xl px-2 py-1 text-left hover:bg-orv-raised">
        <span className="grid size-9 shrink-0 place-items-center rounded-full bg-orv-greenSoft text-orv-green">
          {snapshot.direction === 'incoming' ? <PhoneIncoming size={18} aria-hidden="true" /> : <Phone size={18} aria-hidden="true" />}
        </span>
        <span className="min-w-0">
          <span className="block truncate font-mono text-sm text-orv-ink">{snapshot.remoteNumber || 'Unknown'}</span>
          <span className="block truncate text-xs text-orv-gray">
            {snapshot.statusLabel}
            {started !== null && ` · ${formatElapsed((now - started) / 1000)}`}
          </span>
        </span>
      </button>
      {offered ? (
        <>
          <DockButton label="Answer call" title="Answer" tone="green" onClick={() => void voice.answer()}>
            <Phone size={18} aria-hidden="true" />
          </DockButton>
          <DockButton label="Decline call" title="Decline" tone="red" onClick={() => void voice.reject()}>
            <PhoneOff size={18} aria-hidden="true" />
          </DockButton>
        </>
      ) : (
        <>
          <DockButton
            label={snapshot.muted ? 'Unmute call' : 'Mute call'}
            title={snapshot.muted ? 'Unmute' : 'Mute'}
            tone={snapshot.muted ? 'on' : 'plain'}
            onClick={() => voice.toggleMute().catch(ignore)}
          >
            {snapshot.muted ? <MicOff size={18} aria-hidden="true" /> : <Mic size={18} aria-hidden="true" />}
          </DockButton>
          {snapshot.status === 'connected' && <TonePad sendDigits={voice.sendDigits} buttonClassName={`${DOCK_BUTTON} bg-orv-raised text-orv-ink hover:bg-orv-line`} />}
          <DockButton label="Use default speaker" title="Speaker" onClick={() => voice.setOutputDevice('default').catch(ignore)}>
            <Volume2 size={18} aria-hidden="true" />
          </DockButton>
          <SpeakerMenu setOutputDevice={voice.setOutputDevice} buttonClassName={`${DOCK_BUTTON} bg-orv-raised text-orv-ink hover:bg-orv-line`} />
          <DockButton label="Hang up call" title="Hang up" tone="red" onClick={() => voice.hangup().catch(ignore)}>
            <PhoneOff size={18} aria-hidden="true" />
          </DockButton>
        </>
      )}
      <DockButton label="Return to call origin" title="Return to call" onClick={onOpenOrigin}>
        <CornerUpLeft size={18} aria-hidden="true" />
      </DockButton>
    </section>
  )
}
