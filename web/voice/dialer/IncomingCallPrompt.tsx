import { Phone, PhoneOff } from 'lucide-react'

export function IncomingCallPrompt({ number, onAnswer, onDecline }: { number: string; onAnswer(): void; onDecline(): void }) {
  return (
    <div role="alertdialog" aria-label="Incoming call" className="fixed inset-x-3 top-3 z-50 mx-auto flex max-w-md items-center gap-3 rounded-2xl border border-orv-green/40 bg-orv-panel p-3 shadow-xl">
      <div className="min-w-0 flex-1">
        <p className="font-mono text-[0.65rem] tracking-[0.2em] text-orv-green uppercase">Incoming call</p>
        <p className="truncate font-mono text-lg text-orv-ink">{number || 'Unknown'}</p>
      </div>
      <button type="button" onClick={onAnswer} className="flex items-center gap-2 rounded-full bg-orv-green px-4 py-2 font-semibold text-black">
        <Phone size={18} aria-hidden="true" />
        Answer
      </button>
      <button type="button" title="Decline" aria-label="Decline" onClick={onDecline} className="grid size-10 place-items-center rounded-full bg-red-600 text-white">
        <PhoneOff size={18} aria-hidden="true" />
      </button>
    </div>
  )
}
