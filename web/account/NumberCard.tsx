import { useState } from 'react'
import { Copy, Flame, RefreshCw } from 'lucide-react'
import type { NumberStatus, PhoneNumber } from '../core/records'
import { formatPhoneNumber } from '../core/phone'
import { useService } from '../core/service'
import { useNotify, useShell } from '../core/shell/context'
import { BurnDialog } from './BurnDialog'
import { adsEnabled, cooldownHours, cooldownMinutes, failureMessage, remainingMinutes, remainingTexts } from './numberDisplay'

function UsageTile({ label, value, caption }: { label: string; value: string; caption: string }) {
  return (
    <div className="orv-card rounded-2xl border border-orv-line bg-orv-panel p-4">
      <p className="text-xs text-orv-gray">{label}</p>
      <p className="mt-1 font-mono text-2xl font-semibold text-orv-ink">{value}</p>
      <p className="text-xs text-orv-gray">{caption}</p>
    </div>
  )
}

/** The active number with its copy, burn and refresh controls, usage and cooldown. */
export function NumberCard({ status, number }: { status: NumberStatus; number: PhoneNumber }) {
  const service = useService()
  const notify = useNotify()
  const { refresh } = useShell()
  const [dialogOpen, setDialogOpen] = useState(false)
  const [burning, setBurning] = useState(false)
  const [burnError, setBurnError] = useState('')
  const previewMode = service.mode === 'preview'
  const display = formatPhoneNumber(number.phone_number)
  const waitMinutes = cooldownMinutes(status)

  async function copy() {
    try {
      // Without a clipboard (an insecure page, say) there is nothing to write, but the member still gets the toast.
      await navigator.clipboard?.writeText(number.phone_number)
    } catch {
      return
    }
    notify('Number copied')
  }

  async function burn() {
    setBurning(true)
    setBurnError('')
    try {
      const result = await service.numbers.burn()
      setDialogOpen(false)
      await refresh()
      const bypassed = 'preview_bypass' in result && result.preview_bypass === true
      notify(
        previewMode ? 'Preview number burned' : 'Number released',
        bypassed ? 'The real cooldown is bypassed here. Choose another fictional number anytime.' : 'The number is no longer active.',
      )
    } catch (error) {
      setBurnError(failureMessage(error))
    } finally {
      setBurning(false)
    }
  }

  return (
    <div className="space-y-3">
      <div className="orv-card rounded-3xl border border-orv-line bg-orv-panel p-5">
        <div className="flex items-center gap-2">
          <p className="text-sm text-orv-gray">Current number</p>
          <span className="rounded-full bg-orv-greenSoft px-2 py-0.5 text-xs font-semibold text-orv-green">Active</span>
        </div>
        <div className="mt-2 flex items-center gap-2">
          {/* A number never wraps: its size follows narrow screens instead. */}
          <p className="whitespace-nowrap font-mono text-[clamp(1.25rem,7.5vw,1.875rem)] font-semibold tracking-tight text-orv-ink">{display}</p>
          <button
            type="button"
            data-main-control
            aria-label="Copy phone number"
            onClick={() => void copy()}
            className="grid size-9 place-items-center rounded-full text-orv-gray hover:bg-orv-raised hover:text-orv-ink"
          >
            <Copy aria-hidden className="size-4" />
          </button>
        </div>
        <p className="mt-1 text-sm text-orv-gray">Calls and texts use this caller ID.</p>
        <div className="mt-4 flex items-center justify-between gap-3">
          {number.operator_managed ? (
            <p className="text-sm text-orv-gray">Operator-assigned alpha line</p>
          ) : (
            <button
              type="button"
              onClick={() => setDialogOpen(true)}
              className="flex items-center gap-2 rounded-xl bg-orv-orangeSoft px-4 py-2 text-sm font-semibold text-orv-orange hover:brightness-125"
            >
              <Flame aria-hidden className="size-4" />
              Burn number
            </button>
          )}
          <button
            type="button"
            aria-label="Refresh number status"
            onClick={() => void refresh()}
            className="grid size-9 place-items-center rounded-full border border-orv-line text-orv-gray hover:bg-orv-raised hover:text-orv-ink"
          >
            <RefreshCw aria-hidden className="size-4" />
          </button>
        </div>
      </div>
      <div className="grid grid-cols-2 gap-3">
        <UsageTile label="New conversations" value={remainingTexts(status)} caption="remaining this window" />
        <UsageTile label="Call minutes" value={remainingMinutes(status)} caption="remaining today" />
      </div>
      {waitMinutes !== null && (
        <p className="text-sm text-orv-gray">{`Number burn cooldown: ${waitMinutes} minutes remaining.`}</p>
      )}
      {adsEnabled(status) && (
        <div className="grid h-24 place-items-center rounded-2xl border border-dashed border-orv-line text-sm text-orv-gray">
          Sponsored space
        </div>
      )}
      {!number.operator_managed && (
        <BurnDialog
          open={dialogOpen}
          busy={burning}
          error={burnError}
          displayNumber={display}
          previewMode={previewMode}
          cooldownHours={cooldownHours(status)}
          onClose={() => setDialogOpen(false)}
          onBurn={() => void burn()}
        />
      )}
    </div>
  )
}
