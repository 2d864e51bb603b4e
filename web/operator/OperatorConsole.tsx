import { Shield, TriangleAlert } from 'lucide-react'
import { CodesCard, CounterTiles, NumbersCard, UsersCard } from './ActivityCards'
import { useDashboard } from './dashboardQuery'
import { LimitsCard } from './LimitsCard'
import { ReadinessCard } from './ReadinessCard'

function failureMessage(error: unknown): string {
  return error instanceof Error && error.message ? error.message : 'Request failed'
}

/** Provider readiness, counters, service limits, members, numbers and invite codes for operators. */
export function OperatorConsole() {
  const { service, query, reload } = useDashboard()
  const dashboard = query.data

  // A failed change shows nothing and loads nothing; a successful one loads the dashboard again.
  async function change(run: () => Promise<unknown>) {
    try {
      await run()
    } catch {
      return
    }
    await reload()
  }

  // Every load clears the box when it starts; a failed one keeps the earlier data on screen.
  const error = query.error && !query.isFetching ? failureMessage(query.error) : ''

  return (
    <div className="space-y-5 px-4 pb-12 pt-6">
      <header className="flex items-start justify-between gap-4">
        <div>
          <p className="font-mono text-[11px] font-semibold uppercase tracking-[0.18em] text-orv-green">Operator console</p>
          <h1 className="mt-1 text-2xl font-semibold text-orv-ink">Admin</h1>
        </div>
        <span className="grid size-11 place-items-center rounded-2xl bg-orv-greenSoft text-orv-green">
          <Shield aria-hidden className="size-5" />
        </span>
      </header>

      {error && (
        <div role="alert" className="flex items-start gap-2 rounded-xl border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300">
          <TriangleAlert aria-hidden className="mt-0.5 size-4 shrink-0" />
          <span>{error}</span>
        </div>
      )}

      {dashboard?.readiness && <ReadinessCard readiness={dashboard.readiness} />}
      <CounterTiles stats={dashboard?.stats ?? {}} />

      <div className="grid gap-5 lg:grid-cols-[0.85fr_1.15fr]">
        <LimitsCard
          config={dashboard?.config ?? []}
          loadedAt={query.dataUpdatedAt}
          onChange={(key, value) => void change(() => service.admin.updateConfig(key, value))}
        />
        <UsersCard users={dashboard?.users ?? []} />
      </div>

      <NumbersCard numbers={dashboard?.numbers ?? []} />
      <CodesCard
        codes={dashboard?.codes?.invite_codes ?? []}
        onGenerate={() => void change(() => service.admin.generateCodes('invite'))}
      />
    </div>
  )
}
