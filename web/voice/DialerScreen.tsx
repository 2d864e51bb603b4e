import { AlertCircle, History, Phone } from 'lucide-react'
import { useEffect, useRef, useState, type CSSProperties } from 'react'
import { useParams } from 'react-router'
import { CHUNK_GONE_MESSAGE } from '../core/chunks'
import { useFocusSuccessor } from '../core/focus'
import { contactForNumber, formatPhoneNumber } from '../core/phone'
import type { HangupReport } from '../core/records'
import { useService } from '../core/service'
import { useShell } from '../core/shell/context'
import { BackspaceButton } from './dialer/BackspaceButton'
import { CallControls, MainCallButton } from './dialer/CallButtons'
import { IncomingCallPrompt } from './dialer/IncomingCallPrompt'
import { Keypad } from './dialer/Keypad'
import { NumberDisplay } from './dialer/NumberDisplay'
import { useConnectedAt } from './dialer/useConnectedAt'
import { useDialedText } from './dialer/useDialedText'
import { useKeyboardDialling } from './keyboard/useKeyboardDialling'
import { prepareIncomingCallAlerts } from './ring/IncomingCallAlerts'
import { useSecondClock } from './elapsed'
import { TonePad } from './tones/TonePad'
import { CallHistorySheet } from './history/CallHistorySheet'
import { useHistoryOpen } from './history/historyRequest'
import { useContactsList } from './queries'
import { useVoice } from './VoiceProvider'
import { callingUnsupportedReason } from './callingSupport'

// Keys follow the window height, less a quarter of the room that a call dock takes above the
// navigation (counted from 3.5rem: the account bar wraps on the narrower column during a call);
// the display, keypad, account bar and main button share their width. Where even the smallest
// keys do not fit, the screen scrolls in the frame.
const KEY_SIZE = {
  '--orv-key': 'clamp(4.25rem, calc(25 * var(--orv-dvh) - 5.875rem - (max(3.5rem, var(--orv-dock-clearance, 0px)) - 3.5rem) / 4), 5.75rem)',
} as CSSProperties
const COLUMN = 'mx-auto w-[calc(3*var(--orv-key)+1.25rem)] max-w-full'
// The number and the calling-from card reach past the keys, so a whole number fits beside the
// buttons at its side even when the keys shrink for a call in a short window.
const WIDE_ROW = 'mx-auto w-[calc(3*var(--orv-key)+7.25rem)] max-w-full'

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : 'Calling is unavailable'
}

function useScrollTopOnEnter() {
  useEffect(() => {
    window.scrollTo(0, 0)
    const frame = requestAnimationFrame(() => window.scrollTo(0, 0))
    return () => cancelAnimationFrame(frame)
  }, [])
}

function VoiceDebugPanel({ lines }: { lines: readonly string[] }) {
  return (
    <section aria-label="Voice diagnostics" className="rounded-xl border border-orv-line bg-orv-panel p-3">
      <h2 className="mb-1 font-mono text-[0.65rem] tracking-[0.2em] text-orv-gray uppercase">Voice debug</h2>
      <pre tabIndex={0} className="max-h-40 overflow-y-auto font-mono text-[0.7rem] whitespace-pre-wrap text-orv-gray">
        {lines.length ? lines.join('\n') : 'Waiting for Enable calling.'}
      </pre>
    </section>
  )
}

export function DialerScreen() {
  const { phone } = useParams()
  const { mine, refresh } = useShell()
  const voice = useVoice()
  const service = useService()
  const contacts = useContactsList()
  const dialed = useDialedText(phone)
  const [localError, setLocalError] = useState('')
  const [historyOpen, setHistoryOpen] = useHistoryOpen()
  // The preview's simulated calls need nothing of the window.
  const [unsupported] = useState(() => (voice.simulated ? '' : callingUnsupportedReason()))
  const onCall = voice.activeCall !== null
  const connectedAt = useConnectedAt(voice.activeCall, voice.status === 'connected')
  const now = useSecondClock(connectedAt !== null)
  const callArea = useRef<HTMLDivElement>(null)
  const dialPad = useRef<HTMLDivElement>(null)
  useScrollTopOnEnter()
  const startCall = () => {
    setLocalError('')
    voice.dial(dialed.text).catch((failure: unknown) => setLocalError(messageOf(failure)))
  }
  const dialPadShown = mine !== null && Boolean(mine.number) && mine.telephony?.available === true
  const limitReached = mine?.call_usage?.allowed === false
  useKeyboardDialling({
    enabled: dialPadShown,
    text: dialed.text,
    press: dialed.press,
    backspace: dialed.backspace,
    canStartCall: voice.ready && !voice.registering && !onCall && dialed.text !== '' && !limitReached,
    startCall,
  })
  // "Start call" turns into the call controls and back: the focus follows to hang-up, then to the
  // main button. A backspace that empties the number goes away: the focus moves to the keypad.
  useFocusSuccessor(onCall, () => callArea.current?.querySelector<HTMLElement>(onCall ? '[data-call-main]' : 'button'))
  useFocusSuccessor(dialed.text === '', () => dialPad.current?.querySelector<HTMLElement>('button'))
  // Calling is likely here: the SDK is fetched now, so a page left open across a release has it.
  const prepare = voice.prepare
  useEffect(() => prepare?.(), [prepare])

  if (!mine) {
    // Only placeholders until the number status is known; the call dock still offers an offered call.
    return (
      <div className="flex flex-col gap-4 pt-6" aria-busy="true">
        <div className="h-5 w-40 animate-pulse rounded bg-orv-raised" />
        <div className="h-96 animate-pulse rounded-3xl bg-orv-raised" />
      </div>
    )
  }

  const unavailable = !dialPadShown
  const limitHit = limitReached
  const error = localError || voice.error
  const contact = dialed.text ? contactForNumber(contacts, dialed.text) : undefined

  const hangUp = () => {
    const parameters = voice.activeCall?.parameters
    const report: HangupReport = {
      call_id: parameters?.InternalCallId ?? null,
      provider_call_id: parameters?.CallSid || null,
      duration_seconds: connectedAt === null ? 0 : Math.max(0, Math.floor((Date.now() - connectedAt) / 1000)),
      remote_number: dialed.text || voice.activeNumber,
    }
    void voice.hangup().catch(() => undefined)
    void service.voice
      .hangup(report)
      .catch(() => undefined)
      .then(() => refresh())
  }
  const callBack = (number: string) => {
    dialed.replace(number)
    setHistoryOpen(false)
  }

  return (
    <div className="flex flex-col gap-3 pt-3" style={KEY_SIZE}>
      {voice.incomingCall && (
        <IncomingCallPrompt number={voice.incomingNumber} onAnswer={() => void voice.answer()} onDecline={() => void voice.reject()} />
      )}
      <CallHistorySheet open={historyOpen} contacts={contacts} onClose={() => setHistoryOpen(false)} onCallBack={callBack} />
      <h1 className="sr-only">Call</h1>
      {unavailable ? (
        <div className="mt-6 flex flex-col items-center gap-3 rounded-3xl border border-orv-line bg-orv-panel p-6 text-center">
          <Phone size={28} className="text-orv-gray" aria-hidden="true" />
          <h2 className="font-semibold text-orv-ink">Calling is not available yet.</h2>
          <p className="text-sm text-orv-gray">{mine.telephony?.message || 'Choose an active number before enabling browser calling.'}</p>
        </div>
      ) : (
        <>
          <div className={`${WIDE_ROW} flex items-center justify-between rounded-2xl border border-orv-line bg-orv-panel px-4 py-2`}>
            <div>
              <p className="font-mono text-[0.65rem] tracking-[0.2em] text-orv-gray uppercase">Calling from</p>
              <p className="font-mono text-sm text-orv-ink">{formatPhoneNumber(mine.number?.phone_number)}</p>
            </div>
            <button
              type="button"
              aria-label="Open call history"
              title="Call history"
              onClick={() => setHistoryOpen(true)}
              className="flex items-center gap-1.5 rounded-full bg-orv-raised px-3 py-1.5 text-sm text-orv-ink hover:bg-orv-line"
            >
              <History size={16} aria-hidden="true" />
              History
            </button>
          </div>
          {error && (
            <p role="alert" className={`${COLUMN} flex items-start gap-2 rounded-xl border border-red-900 bg-red-950/40 p-3 text-sm text-red-300`}>
              <AlertCircle size={18} className="mt-0.5 shrink-0" aria-hidden="true" />
              <span className="flex-1">{error}</span>
              {error === CHUNK_GONE_MESSAGE && (
                <button type="button" onClick={() => window.location.reload()} className="shrink-0 rounded-full bg-orv-raised px-3 py-1 font-medium text-orv-ink hover:bg-orv-line">
                  Reload
                </button>
              )}
            </p>
          )}
          {!onCall && !error && voice.lastOutcome && (
            <p aria-live="polite" className={`${COLUMN} text-center text-sm text-orv-gray`}>
              {voice.lastOutcome}
            </p>
          )}
          {voice.debugEnabled && <VoiceDebugPanel lines={voice.debugEvents} />}
          <div className={`${WIDE_ROW} flex h-12 items-center gap-1`}>
            {onCall && voice.status === 'connected' ? (
              // The call's tone pad sits beside the number, so the call controls keep their one row.
              <TonePad sendDigits={voice.sendDigits} buttonClassName="grid size-11 shrink-0 place-items-center rounded-full bg-orv-raised text-orv-ink hover:bg-orv-line" />
            ) : (
              <span className="size-11 shrink-0" aria-hidden="true" />
            )}
            <NumberDisplay text={dialed.text} contact={contact} />
            {dialed.text ? <BackspaceButton onDelete={dialed.backspace} /> : <span className="size-11 shrink-0" aria-hidden="true" />}
          </div>
          <div ref={dialPad} className={`${COLUMN} flex justify-center`}>
            <Keypad onPress={dialed.press} />
          </div>
          <div ref={callArea} className={COLUMN}>
            {onCall ? (
              <CallControls
                elapsedSeconds={connectedAt === null ? 0 : (now - connectedAt) / 1000}
                status={voice.status}
                muted={voice.muted}
                onToggleMute={() => void voice.toggleMute().catch(() => undefined)}
                onSpeaker={() => void voice.setOutputDevice('default').catch(() => undefined)}
                onHangup={hangUp}
              />
            ) : (
              <>
                {unsupported ? (
                  <p role="note" className="flex items-start gap-2 rounded-2xl border border-orv-line bg-orv-panel p-4 text-sm text-orv-ink">
                    <AlertCircle size={18} className="mt-0.5 shrink-0 text-orv-orange" aria-hidden="true" />
                    <span>{unsupported}</span>
                  </p>
                ) : (
                  <MainCallButton
                    ready={voice.ready}
                    registering={voice.registering}
                    reconnecting={voice.reconnecting}
                    canCall={dialed.text !== '' && !limitHit}
                    onEnable={() => {
                      // Only a page with calling enabled is offered calls; the preview never is.
                      if (!voice.simulated) prepareIncomingCallAlerts()
                      void voice.enableCalling()
                    }}
                    onCall={startCall}
                  />
                )}
                {limitHit && <p className="mt-2 text-center text-sm text-orv-orange">Daily call-minute limit reached.</p>}
              </>
            )}
          </div>
        </>
      )}
    </div>
  )
}
