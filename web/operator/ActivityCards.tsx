import type { AccessCode, AdminNumber, AdminUser } from '../core/records'
import { humanizeKey } from './humanizeKey'

const card = 'orv-card rounded-3xl border border-orv-line bg-orv-panel p-5'
const CODES_SHOWN = 30

export function CounterTiles({ stats }: { stats: Record<string, number> }) {
  const entries = Object.entries(stats ?? {})
  if (entries.length === 0) return null
  return (
    <ul aria-label="Counters" className="grid grid-cols-2 gap-3 md:grid-cols-5">
      {entries.map(([name, value]) => (
        <li key={name} className="orv-card rounded-2xl border border-orv-line bg-orv-panel p-4">
          <p className="text-xs text-orv-gray">{humanizeKey(name)}</p>
          <p className="mt-1 font-mono text-2xl font-semibold text-orv-ink">{value}</p>
        </li>
      ))}
    </ul>
  )
}

export function UsersCard({ users }: { users: readonly AdminUser[] }) {
  return (
    <section aria-label="Users" className={`${card} min-w-0`}>
      <h2 className="font-semibold text-orv-ink">Users</h2>
      <p className="mt-1 text-sm text-orv-gray">Invite, number, and current limit activity.</p>
      {/* A narrow card scrolls the table sideways; with no control inside, it takes a tab stop for that. */}
      <div role="group" aria-label="Users table" tabIndex={0} className="mt-4 overflow-x-auto">
        <table className="w-full min-w-[720px] text-left text-sm">
          <thead className="text-xs text-orv-gray">
            <tr>
              {['User', 'Number', 'Texts', 'Minutes', 'Burns'].map((column) => (
                <th key={column} scope="col" className="py-2 pr-4 font-medium">
                  {column}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-orv-line">
            {users.map((user) => (
              <tr key={user.id}>
                <td className="py-2 pr-4 font-medium text-orv-ink">{user.username}</td>
                <td className="py-2 pr-4 font-mono text-orv-ink">{user.current_number || '—'}</td>
                <td className="py-2 pr-4">{user.unrequited_texts}</td>
                <td className="py-2 pr-4">{Number(user.call_minutes_today).toFixed(1)}</td>
                <td className="py-2 pr-4">{user.burns}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  )
}

export function NumbersCard({ numbers }: { numbers: readonly AdminNumber[] }) {
  return (
    <section aria-label="Active numbers" className={card}>
      <div className="flex items-start justify-between gap-4">
        <div>
          <h2 className="font-semibold text-orv-ink">Active numbers</h2>
          <p className="mt-1 text-sm text-orv-gray">Provider-neutral number records.</p>
        </div>
        <span className="shrink-0 text-sm text-orv-gray">{`${numbers.length} active`}</span>
      </div>
      {numbers.length === 0 ? (
        <p className="mt-4 text-sm text-orv-gray">No active numbers.</p>
      ) : (
        <ul className="mt-4 divide-y divide-orv-line text-sm">
          {numbers.map((number) => (
            <li key={number.id} className="grid grid-cols-1 gap-1 py-2 sm:grid-cols-4">
              <span className="font-mono text-orv-ink">{number.phone_number}</span>
              <span>{number.username}</span>
              <span className="text-orv-gray">{`${number.message_count} messages`}</span>
              <span className="text-orv-gray">{`${number.call_count} calls`}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  )
}

export function CodesCard({ codes, onGenerate }: { codes: readonly AccessCode[]; onGenerate(): void }) {
  return (
    <section aria-label="Access codes" className={card}>
      <div className="flex items-start justify-between gap-4">
        <div>
          <h2 className="font-semibold text-orv-ink">Access codes</h2>
          <p className="mt-1 text-sm text-orv-gray">Generate five codes at a time.</p>
        </div>
        <button
          type="button"
          onClick={onGenerate}
          className="shrink-0 rounded-xl bg-orv-green px-4 py-2 text-sm font-semibold text-black hover:brightness-110"
        >
          Invite codes
        </button>
      </div>
      <ul className="mt-4 grid grid-cols-1 gap-2 sm:grid-cols-2 lg:grid-cols-3">
        {codes.slice(0, CODES_SHOWN).map((code) => (
          <li key={code.id} className="rounded-xl bg-orv-raised px-3 py-2 text-sm">
            <span className="font-mono text-orv-ink">{code.code}</span>{' '}
            {code.used_by !== null && code.used_by !== undefined ? (
              <span className="text-orv-gray">used</span>
            ) : (
              <span className="text-orv-green">unused</span>
            )}
          </li>
        ))}
      </ul>
    </section>
  )
}
