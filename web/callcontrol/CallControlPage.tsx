import type { ReactNode } from 'react'
import { Mic, MicOff, Phone, PhoneOff, Pin } from 'lucide-react'
import { desktopCallControlBridge, type CallControlBridge } from './bridge'
import { formatElapsed, isOfferedIncoming, type CallControlAction, type CallSnapshot } from './snapshot'
import { useHostSnapshot } from './useHostSnapshot'

const PAGE = 'grid min-h-screen content-center gap-4 bg-[#0c120e] p-[1.1rem] text-[#f5fff9]'
const BUTTON =
  'flex min-h-[2.6rem] items-center justify-center gap-[0.35rem] rounded-[0.7rem] border px-[0.6rem] py-[0.45rem]'
const PLAIN = `${BUTTON} border-[#31523b] text-[#b6f7ca]`
const ANSWER = `${BUTTON} border-[#22c55e] bg-[#14532d] text-white`
const HANG_UP = `${BUTTON} border-[#a62a2a] bg-[#701b1b] text-white`
const ICON = 18

/** The host's small call window: the current call, its buttons and "Keep on top". */
export function CallControlPage({ bridge = desktopCallControlBridge }: { bridge?: CallControlBridge }) {
  const { snapshot, now } = useHostSnapshot(bridge)
  // Failures are not shown: the page stays as it was and the button can be pressed again.
  const send = (action: CallControlAction) => void bridge.send(action).catch(() => undefined)

  if (!snapshot) {
    return (
      <main className={PAGE}>
        <p className="text-center">Waiting for a call…</p>
      </main>
    )
  }
  return (
    <main className={PAGE}>
      <CallSummary snapshot={snapshot} now={now} onOpen={() => send('open-origin')} />
      <div className="grid grid-cols-3 gap-[0.55rem]">
        {isOfferedIncoming(snapshot) ? (
          <>
            <ActionButton className={ANSWER} icon={<Phone size={ICON} />} onClick={() => send('answer')}>
              Answer
            </ActionButton>
            <ActionButton className={HANG_UP} icon={<PhoneOff size={ICON} />} onClick={() => send('decline')}>
              Decline
            </ActionButton>
          </>
        ) : (
          <>
            <ActionButton
              className={PLAIN}
              icon={snapshot.muted ? <MicOff size={ICON} /> : <Mic size={ICON} />}
              onClick={() => send('toggle-mute')}
            >
              {snapshot.muted ? 'Unmute' : 'Mute'}
            </ActionButton>
            <ActionButton className={HANG_UP} icon={<PhoneOff size={ICON} />} onClick={() => send('hangup')}>
              End
            </ActionButton>
          </>
        )}
        <button type="button" className={PLAIN} title="Open Orvane" aria-label="Open Orvane" onClick={() => send('open-origin')}>
          <Pin size={ICON} aria-hidden />
        </button>
      </div>
      <label className="flex items-center justify-center gap-[0.45rem] text-[0.78rem] text-[#c2cdc5]">
        {/* Shows what the host applied: a switch only asks, the host's next snapshot answers. */}
        <input
          type="checkbox"
          checked={snapshot.alwaysOnTop}
          onChange={(event) => send({ type: 'always-on-top', value: event.currentTarget.checked })}
        />
        Keep on top
      </label>
    </main>
  )
}

function CallSummary({ snapshot, now, onOpen }: { snapshot: CallSnapshot; now: number; onOpen: () => void }) {
  const elapsed = formatElapsed(snapshot.startedAt, now)
  return (
    <button type="button" className="grid justify-items-start gap-1 p-[0.3rem] text-left text-inherit" onClick={onOpen}>
      <span className="font-mono text-[0.68rem] uppercase tracking-[0.12em] text-[#5eea8c]">
        {isOfferedIncoming(snapshot) ? 'Incoming call' : 'Call in progress'}
      </span>
      <span className="text-[1.25rem] font-bold">{snapshot.remoteNumber || 'Unknown'}</span>
      <span className="text-[#a9b6ad]">{elapsed ? `${snapshot.statusLabel} · ${elapsed}` : snapshot.statusLabel}</span>
    </button>
  )
}

function ActionButton({
  className,
  icon,
  onClick,
  children,
}: {
  className: string
  icon: ReactNode
  onClick: () => void
  children: ReactNode
}) {
  return (
    <button type="button" className={className} onClick={onClick}>
      {icon}
      <span>{children}</span>
    </button>
  )
}
