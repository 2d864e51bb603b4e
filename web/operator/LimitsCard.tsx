import { useState } from 'react'
import type { ConfigEntry } from '../core/records'
import { humanizeKey } from './humanizeKey'

export interface LimitsCardProps {
  /** The service's settings as last loaded. */
  config: readonly ConfigEntry[]
  /** When they were loaded: every load puts its values in place of what the card shows. */
  loadedAt: number
  onChange(key: string, value: string | boolean): void
}

const isSwitch = (value: string) => value === 'true' || value === 'false'

/**
 * Every service setting, changed at once for all members. The rows stay mounted across loads,
 * so the keyboard focus stays where it was; a load replaces the values in place, except the
 * text of the field the member is typing into, which is sent when the field is left.
 */
export function LimitsCard({ config, loadedAt, onChange }: LimitsCardProps) {
  // Values changed here since the last load, by key.
  const [edits, setEdits] = useState<Readonly<Record<string, string>>>({})
  const [focusedKey, setFocusedKey] = useState<string | null>(null)
  const [shownLoad, setShownLoad] = useState(loadedAt)
  if (shownLoad !== loadedAt) {
    setShownLoad(loadedAt)
    setEdits(focusedKey !== null && focusedKey in edits ? { [focusedKey]: edits[focusedKey] } : {})
  }

  const edit = (key: string, value: string) => setEdits((current) => ({ ...current, [key]: value }))

  return (
    <section aria-label="Limits" className="orv-card rounded-3xl border border-orv-line bg-orv-panel p-5">
      <h2 className="font-semibold text-orv-ink">Limits</h2>
      <p className="mt-1 text-sm text-orv-gray">Changes apply immediately to all users.</p>
      <ul className="mt-4 divide-y divide-orv-line">
        {config.map(({ key, value: loaded }) => {
          const value = edits[key] ?? loaded
          return (
            <li key={key}>
              <label className="flex cursor-pointer items-center justify-between gap-4 py-2.5 text-sm">
                <span className="text-orv-ink">{humanizeKey(key)}</span>
                {/* A row keeps the kind it was loaded with: typing "true" into a text field leaves it a text field. */}
                {isSwitch(loaded) ? (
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
                    onFocus={() => setFocusedKey(key)}
                    // Leaving the field always sends what it holds, changed or not.
                    onBlur={(event) => {
                      setFocusedKey(null)
                      onChange(key, event.target.value)
                    }}
                    className="orv-input w-28 rounded-lg border border-orv-line bg-orv-raised px-2 py-1 text-right font-mono text-orv-ink"
                  />
                )}
              </label>
            </li>
          )
        })}
      </ul>
    </section>
  )
}
