import * as Dialog from '@radix-ui/react-dialog'
import { History, Phone, PhoneIncoming, PhoneMissed, PhoneOutgoing, X } from 'lucide-react'
import { contactForNumber, formatPhoneNumber } from '../../core/phone'
import type { CallRecord, Contact } from '../../core/records'
import { useFocusReturn } from '../../core/focus'
import { formatShortTime } from '../../core/timestamps'
import { useCallHistory } from '../queries'
import { callKind, durationText } from './callKinds'

const ICONS = { missed: PhoneMissed, incoming: PhoneIncoming, outgoing: PhoneOutgoing }

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : 'Request failed'
}

function HistoryRow({ call, contacts, onCallBack }: { call: CallRecord; contacts: readonly Contact[]; onCallBack(number: string): void }) {
  const kind = callKind(call)
  const Icon = ICONS[kind.icon]
  const name = contactForNumber(contacts, call.remote_number)?.name ?? formatPhoneNumber(call.remote_number)
  const colour = kind.tone === 'red' ? 'text-red-400' : 'text-orv-green'
  return (
    <li className="flex items-center gap-3 rounded-xl px-2 py-2">
      <span className={`grid size-10 shrink-0 place-items-center rounded-xl ${kind.tone === 'red' ? 'bg-red-950/60' : 'bg-orv-greenSoft'} ${colour}`}>
        <Icon size={18} aria-hidden="true" />
      </span>
      <div className="min-w-0 flex-1">
        <p className="truncate font-medium text-orv-ink">{name}</p>
        <p className="truncate text-xs text-orv-gray">
          <span className={colour}>{kind.label}</span> · {formatShortTime(call.ended_at || call.started_at)} · Duration {durationText(call.duration_seconds)}
        </p>
      </div>
      <button
        type="button"
        aria-label={`Call ${name}`}
        title="Call back"
        onClick={() => onCallBack(call.remote_number)}
        className="grid size-10 shrink-0 place-items-center rounded-full bg-orv-raised text-orv-green hover:bg-orv-line"
      >
        <Phone size={18} aria-hidden="true" />
      </button>
    </li>
  )
}

function HistoryList({ open, contacts, onCallBack }: { open: boolean; contacts: readonly Contact[]; onCallBack(number: string): void }) {
  const history = useCallHistory(open)
  const calls = history.data?.calls
  return (
    <section aria-label="Call history list" className="min-h-0 flex-1 overflow-y-auto px-3 pb-4">
      {history.isPending &&
        [0, 1, 2].map((row) => <div key={row} className="my-2 h-14 animate-pulse rounded-xl bg-orv-raised" />)}
      {history.isError && <p className="my-3 rounded-xl border border-red-900 bg-red-950/40 p-3 text-sm text-red-300">{errorText(history.error)}</p>}
      {calls && calls.length === 0 && (
        <div className="flex flex-col items-center gap-2 py-10 text-center">
          <History size={28} className="text-orv-gray" aria-hidden="true" />
          <p className="font-medium text-orv-ink">No calls yet</p>
          <p className="text-sm text-orv-gray">Completed and missed calls will appear here.</p>
        </div>
      )}
      {calls && calls.length > 0 && (
        <ul>
          {calls.map((call) => (
            <HistoryRow key={call.id} call={call} contacts={contacts} onCallBack={onCallBack} />
          ))}
        </ul>
      )}
    </section>
  )
}

interface CallHistorySheetProps {
  open: boolean
  contacts: readonly Contact[]
  onClose(): void
  onCallBack(number: string): void
}

export function CallHistorySheet({ open, contacts, onClose, onCallBack }: CallHistorySheetProps) {
  const focusReturn = useFocusReturn()
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[60] bg-black/60 backdrop-blur-sm" />
        <Dialog.Content
          aria-describedby={undefined}
          {...focusReturn}
          className="fixed inset-x-0 bottom-0 z-[61] mx-auto flex max-h-[calc(100*var(--orv-dvh))] w-full max-w-md flex-col rounded-t-3xl border border-orv-line bg-orv-panel sm:top-1/2 sm:bottom-auto sm:-translate-y-1/2 sm:rounded-3xl"
        >
          <header className="flex items-center gap-2 px-4 pt-4 pb-2">
            <History size={18} className="text-orv-green" aria-hidden="true" />
            <Dialog.Title className="flex-1 font-semibold text-orv-ink">Call history</Dialog.Title>
            <Dialog.Close aria-label="Close call history" className="grid size-9 place-items-center rounded-full text-orv-gray hover:bg-orv-raised hover:text-orv-ink">
              <X size={18} aria-hidden="true" />
            </Dialog.Close>
          </header>
          <HistoryList open={open} contacts={contacts} onCallBack={onCallBack} />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  )
}
