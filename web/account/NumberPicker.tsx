import { useState } from 'react'
import { Search } from 'lucide-react'
import type { AvailableNumber } from '../core/records'
import { formatPhoneNumber } from '../core/phone'
import { useService } from '../core/service'
import { useNotify, useShell } from '../core/shell/context'
import { failureMessage, resultPlace } from './numberDisplay'
import { ErrorBox, Kicker } from './ui'

/** The digits of what was typed or pasted, at most three. */
export function areaCodeDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, 3)
}

/** Search the inventory by US area code and order one of the results. */
export function NumberPicker({ simulated }: { simulated: boolean }) {
  const service = useService()
  const notify = useNotify()
  const { refresh } = useShell()
  const [areaCode, setAreaCode] = useState('')
  const [results, setResults] = useState<AvailableNumber[]>([])
  // One flag for search and order: neither may start while the other runs.
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')

  async function search() {
    setBusy(true)
    setError('')
    try {
      const answer = await service.numbers.search(areaCode)
      setResults(answer.numbers)
    } catch (failure) {
      setError(failureMessage(failure))
    } finally {
      setBusy(false)
    }
  }

  async function order(result: AvailableNumber) {
    setBusy(true)
    setError('')
    try {
      await service.numbers.order(result.phone_number)
      await refresh()
      if (simulated) notify('Fictional number selected', 'Preview mode did not contact a carrier.')
      else notify('Number selected')
    } catch (failure) {
      setError(failureMessage(failure))
    } finally {
      setBusy(false)
    }
  }

  return (
    <div className="orv-card space-y-4 rounded-3xl border border-orv-line bg-orv-panel p-5">
      <div>
        <Kicker className="text-orv-green">{simulated ? 'Preview inventory' : 'Available inventory'}</Kicker>
        <h3 className="mt-1 text-lg font-semibold text-orv-ink">Choose a local number</h3>
        <p className="mt-1 text-sm text-orv-gray">Enter a US area code. Every result supports voice and SMS.</p>
      </div>
      <div className="flex gap-2">
        <input
          data-main-control
          aria-label="Area code"
          placeholder="312"
          inputMode="numeric"
          // No maxLength: the browser would cut a pasted "(312)" to "(31" before the digits are picked out.
          value={areaCode}
          onChange={(event) => setAreaCode(areaCodeDigits(event.target.value))}
          className="orv-input w-full rounded-xl border border-orv-line bg-orv-raised px-3 py-2 font-mono text-orv-ink"
        />
        <button
          type="button"
          title="Search"
          aria-label="Search"
          disabled={areaCode.length !== 3}
          // Busy, the button stays focusable: a pressed button that turned disabled would drop the
          // keyboard's place to the page.
          aria-disabled={busy || undefined}
          onClick={() => {
            if (!busy) void search()
          }}
          className="grid size-11 shrink-0 place-items-center rounded-xl bg-orv-green text-black disabled:opacity-40 aria-disabled:opacity-40"
        >
          <Search aria-hidden className="size-4" />
        </button>
      </div>
      {error && <ErrorBox>{error}</ErrorBox>}
      {results.length > 0 && (
        <ul className="space-y-2">
          {results.map((result) => (
            <li key={result.phone_number}>
              <button
                type="button"
                aria-disabled={busy || undefined}
                onClick={() => {
                  if (!busy) void order(result)
                }}
                className="flex w-full items-center justify-between rounded-xl border border-orv-line bg-orv-raised px-4 py-3 text-left hover:border-orv-green aria-disabled:opacity-50"
              >
                <span className="font-mono text-orv-ink">{formatPhoneNumber(result.phone_number)}</span>
                <span className="text-xs text-orv-gray">{resultPlace(result)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  )
}
