import { Check, Clock, TriangleAlert } from 'lucide-react'
import type { ProviderReadiness } from '../core/records'
import { humanizeKey } from './humanizeKey'

function StateMark({ state }: { state: string }) {
  if (state === 'ready') return <Check aria-hidden data-mark="ready" className="size-4 text-orv-green" />
  if (state === 'blocked' || state === 'simulated') return <Clock aria-hidden data-mark="waiting" className="size-4 text-orv-gray" />
  return <TriangleAlert aria-hidden data-mark="fault" className="size-4 text-red-300" />
}

/** Whether the carrier side can provision numbers, check by check. */
export function ReadinessCard({ readiness }: { readiness: ProviderReadiness }) {
  const pill = readiness.provisioning_available
    ? 'bg-orv-greenSoft text-orv-green'
    : 'border border-orv-line text-orv-gray'
  return (
    <section aria-label="Telephony readiness" className="orv-card rounded-3xl border border-orv-line bg-orv-panel p-5">
      <div className="flex items-start justify-between gap-4">
        <div>
          <h2 className="font-semibold text-orv-ink">Telephony readiness</h2>
          <p className="mt-1 text-sm text-orv-gray">{readiness.message}</p>
        </div>
        <span className={`shrink-0 rounded-full px-2.5 py-0.5 font-mono text-[11px] font-semibold uppercase tracking-wider ${pill}`}>
          {readiness.mode}
        </span>
      </div>
      <ul className="mt-4 grid grid-cols-1 gap-2 sm:grid-cols-2 lg:grid-cols-3">
        {Object.entries(readiness.checks ?? {}).map(([name, state]) => (
          <li key={name} className="flex items-center justify-between gap-2 rounded-xl bg-orv-raised px-3 py-2 text-sm">
            <span className="text-orv-ink">{humanizeKey(name)}</span>
            <span className="flex items-center gap-1.5 text-orv-gray">
              <StateMark state={state} />
              {humanizeKey(state)}
            </span>
          </li>
        ))}
      </ul>
    </section>
  )
}
