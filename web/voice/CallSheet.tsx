import * as Dialog from '@radix-ui/react-dialog'
import { X } from 'lucide-react'
import type { KeyboardEvent, ReactNode, RefObject } from 'react'

interface CallSheetProps {
  open: boolean
  onOpenChange(open: boolean): void
  title: string
  closeLabel: string
  onKeyDown?(event: KeyboardEvent<HTMLDivElement>): void
  /** The button that opened the sheet: the focus goes back to it when the sheet closes. */
  opener: RefObject<HTMLElement | null>
  children: ReactNode
}

/** A small sheet over the call's controls (tone pad, speaker list); Escape and the close button end it. */
export function CallSheet({ open, onOpenChange, title, closeLabel, onKeyDown, opener, children }: CallSheetProps) {
  const keyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // Escape inside the sheet ends it even where another layer of the page (a toast) would take it first.
    if (event.key === 'Escape' && !event.defaultPrevented) {
      event.preventDefault()
      onOpenChange(false)
      return
    }
    onKeyDown?.(event)
  }
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[60] bg-black/50" />
        <Dialog.Content
          aria-describedby={undefined}
          onKeyDown={keyDown}
          // The opener is no dialog trigger of its own, so the sheet hands the focus back itself.
          onCloseAutoFocus={(event) => {
            event.preventDefault()
            opener.current?.focus()
          }}
          className="fixed inset-x-0 bottom-0 z-[61] mx-auto flex w-full max-w-xs flex-col gap-3 rounded-t-3xl border border-orv-line bg-orv-panel p-4 sm:top-1/2 sm:bottom-auto sm:-translate-y-1/2 sm:rounded-3xl"
        >
          <header className="flex items-center gap-2">
            <Dialog.Title className="flex-1 font-semibold text-orv-ink">{title}</Dialog.Title>
            <Dialog.Close aria-label={closeLabel} className="grid size-9 place-items-center rounded-full text-orv-gray hover:bg-orv-raised hover:text-orv-ink">
              <X size={18} aria-hidden="true" />
            </Dialog.Close>
          </header>
          {children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  )
}
