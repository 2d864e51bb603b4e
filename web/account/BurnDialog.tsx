import * as Dialog from '@radix-ui/react-dialog'
import { Clock, Flame, Phone, TriangleAlert, X } from 'lucide-react'
import type { ReactNode } from 'react'
import { useFocusReturn } from '../core/focus'
import { ErrorBox, sheetOverlayClass, sheetPanelClass } from './ui'

export interface BurnDialogProps {
  open: boolean
  busy: boolean
  error: string
  displayNumber: string
  previewMode: boolean
  cooldownHours: string
  onClose(): void
  onBurn(): void
}

function Fact({ icon, children }: { icon: ReactNode; children: ReactNode }) {
  return (
    <li className="flex items-start gap-3 text-sm text-orv-ink">
      <span className="mt-0.5 text-orv-orange">{icon}</span>
      <span>{children}</span>
    </li>
  )
}

export function BurnDialog({ open, busy, error, displayNumber, previewMode, cooldownHours, onClose, onBurn }: BurnDialogProps) {
  // While a burn runs the dialog cannot be dismissed in any way, so its outcome is always seen.
  const guard = (event: Event) => {
    if (busy) event.preventDefault()
  }
  const focusReturn = useFocusReturn()
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && !busy && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className={sheetOverlayClass} />
        <Dialog.Content
          className={`${sheetPanelClass} p-5`}
          {...focusReturn}
          onEscapeKeyDown={guard} onPointerDownOutside={guard} onInteractOutside={guard}>
          <div className="flex items-center justify-between">
            <span className="grid size-10 place-items-center rounded-2xl bg-orv-orangeSoft text-orv-orange">
              <Flame aria-hidden className="size-5" />
            </span>
            <Dialog.Close
              aria-label="Close burn confirmation"
              disabled={busy}
              className="grid size-9 place-items-center rounded-full text-orv-gray hover:bg-orv-raised disabled:opacity-40"
            >
              <X aria-hidden className="size-4" />
            </Dialog.Close>
          </div>
          <Dialog.Title className="mt-4 text-xl font-semibold">Burn {displayNumber}?</Dialog.Title>
          <Dialog.Description className="mt-2 text-sm text-orv-gray">
            This permanently releases the number. Calls and texts stop immediately, and someone else may receive it later.
          </Dialog.Description>
          <ul className="mt-4 space-y-3 rounded-2xl border border-orv-line bg-orv-raised p-4">
            <Fact icon={<TriangleAlert aria-hidden className="size-4" />}>This action cannot be undone.</Fact>
            <Fact icon={<Clock aria-hidden className="size-4" />}>
              {previewMode
                ? 'Preview mode bypasses the real cooldown so the number picker remains testable.'
                : `A new number can be started only after a cooldown of up to ${cooldownHours} hours.`}
            </Fact>
            <Fact icon={<Phone aria-hidden className="size-4" />}>History stays stored but leaves the active inbox.</Fact>
          </ul>
          {error && (
            <div className="mt-4">
              <ErrorBox>{error}</ErrorBox>
            </div>
          )}
          <div className="mt-5 grid grid-cols-2 gap-3">
            <button
              type="button"
              onClick={onClose}
              disabled={busy}
              className="rounded-xl border border-orv-line px-4 py-2.5 text-sm font-semibold hover:bg-orv-raised disabled:opacity-40"
            >
              Keep number
            </button>
            <button
              type="button"
              onClick={onBurn}
              disabled={busy}
              className="flex items-center justify-center gap-2 rounded-xl bg-orv-orange px-4 py-2.5 text-sm font-semibold text-black hover:brightness-110 disabled:opacity-60"
            >
              <Flame aria-hidden className="size-4" />
              {busy ? 'Burning…' : 'Burn number'}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  )
}
