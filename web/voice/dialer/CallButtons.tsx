import { Mic, MicOff, Phone, PhoneOff, Volume2 } from 'lucide-react'
import { formatElapsed } from '../elapsed'

interface MainCallButtonProps {
  ready: boolean
  registering: boolean
  /** Calling lost its registration and is getting it back by itself. */
  reconnecting?: boolean
  canCall: boolean
  onEnable(): void
  onCall(): void
}

const MAIN = 'flex h-14 w-full items-center justify-center gap-2 rounded-full text-base font-semibold'

/**
 * Enables calling, then starts calls. It stays one button through its states, and a state in
 * which it cannot act marks it aria-disabled instead of disabling it: a disabled button drops
 * the keyboard focus to the page, and the member would lose their place while calling gets ready.
 */
/** Said while calling gets its lost registration back, where Start call would be. */
export const RECONNECTING_CALLING = 'Reconnecting calling…'

export function MainCallButton({ ready, registering, reconnecting = false, canCall, onEnable, onCall }: MainCallButtonProps) {
  const state = reconnecting
    ? { label: 'Start call', title: RECONNECTING_CALLING, enabled: false, action: undefined, look: 'bg-orv-raised text-orv-gray' }
    : registering
      ? { label: 'Getting calling ready', title: 'Enable browser calling', enabled: false, action: undefined, look: 'bg-orv-raised text-orv-gray' }
      : ready
        ? {
            label: 'Start call',
            title: 'Call',
            enabled: canCall,
            action: onCall,
            look: canCall ? 'bg-orv-green text-black hover:brightness-110' : 'bg-orv-raised text-orv-gray',
          }
        : { label: 'Enable calling', title: 'Enable browser calling', enabled: true, action: onEnable, look: 'bg-orv-greenSoft text-orv-green hover:brightness-125' }
  return (
    <button
      type="button"
      aria-label={state.label}
      title={state.title}
      aria-disabled={state.enabled ? undefined : true}
      onClick={state.enabled ? state.action : undefined}
      className={`${MAIN} ${state.look} ${state.enabled ? '' : 'cursor-not-allowed'}`}
    >
      {reconnecting ? (
        RECONNECTING_CALLING
      ) : registering ? (
        'Getting ready...'
      ) : ready ? (
        <Phone size={24} aria-hidden="true" />
      ) : (
        <>
          <Phone size={20} aria-hidden="true" />
          Enable calling
        </>
      )}
    </button>
  )
}

interface CallControlsProps {
  elapsedSeconds: number
  status: string
  muted: boolean
  onToggleMute(): void
  onSpeaker(): void
  onHangup(): void
}

const ROUND = 'grid size-12 shrink-0 place-items-center rounded-full'

/** The call in progress in the main button's place: its time and status, mute, speaker and hang-up. */
export function CallControls({ elapsedSeconds, status, muted, onToggleMute, onSpeaker, onHangup }: CallControlsProps) {
  return (
    <div className="flex h-14 items-center gap-2">
      <div className="min-w-0 flex-1">
        <p className="font-mono text-xl leading-tight text-orv-ink" aria-label="Call time">
          {formatElapsed(elapsedSeconds)}
        </p>
        <p className="truncate font-mono text-[0.65rem] tracking-[0.2em] text-orv-gray">{status.toUpperCase()}</p>
      </div>
      <button
        type="button"
        title="Mute"
        aria-label="Mute"
        aria-pressed={muted}
        onClick={onToggleMute}
        className={`${ROUND} ${muted ? 'bg-orv-green text-black' : 'bg-orv-raised text-orv-ink hover:bg-orv-line'}`}
      >
        {muted ? <MicOff size={20} aria-hidden="true" /> : <Mic size={20} aria-hidden="true" />}
      </button>
      <button type="button" title="Use default speaker" aria-label="Use default speaker" onClick={onSpeaker} className={`${ROUND} bg-orv-raised text-orv-ink hover:bg-orv-line`}>
        <Volume2 size={20} aria-hidden="true" />
      </button>
      <button type="button" data-call-main title="Hang up" aria-label="Hang up" onClick={onHangup} className={`${ROUND} bg-red-600 text-white hover:bg-red-500`}>
        <PhoneOff size={20} aria-hidden="true" />
      </button>
    </div>
  )
}
