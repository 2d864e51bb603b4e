import { useState } from 'react'
import type { ConfigEntry } from '../core/records'
import { humanizeKey } from './humanizeKey'

export interface LimitsCardProps {
  /** The service's settings as last loaded; the card edits its own copy until the next load. */
  config: readonly ConfigEntry[]
  onChange(key: string, value: string | boolean): void
}

const isSwitch = (value: string) => value === 'true' || value === 'false'

/** Every service setting, changed at once for all members. */
export function LimitsCard({ config, onChange }: LimitsCardProps) {
  const [entries, setEntries] = useState(config)

  function edit(key: string, value: string) {
    setEntries((current) => current.map((entry) => (entry.key === key ? { ...entry, value } : entry)))
  }

  return (
    <section aria-label="Limits" className="orv-card rounded-3xl border border-orv-line bg-orv-panel p-5">
      <h2 className="font-semibold text-orv-ink">Limits</h2>
      <p className="mt-1 text-sm text-orv-gray">Changes apply immediately to all users.</p>
      <ul className="mt-4 divide-y divide-orv-line">
        {entries.map(({ key, value }) => (
          <li key={key}>
            <label className="flex cursor-pointer items-center justify-between gap-4 py-2.5 text-sm">
              <span className="text-orv-ink">{humanizeKey(key)}</span>
              {isSwitch(value) ? (
                <input
                  type="checkbox"
                  checked={value === 'true'}
                  onChange={(event) => {
                    edit(key, String(event.target.checked))
                    onChange(key, event.target.checked)
                  }}
                  className="size-5 accent-orv-green"
                />
              ) : (
                <input
                  type="text"
                  value={value}
                  onChange={(event) => edit(key, event.target.value)}
                  // Leaving the field always sends what it holds, changed or not.
                  onBlur={(event) => onChange(key, event.target.value)}
                  className="orv-input w-28 rounded-lg border border-orv-line bg-orv-raised px-2 py-1 text-right font-mono text-orv-ink"
                />
              )}
            </label>
          </li>
        ))}
      </ul>
    </section>
  )
}
