import { useRef, useState, type FormEvent } from 'react'
import * as Dialog from '@radix-ui/react-dialog'
import { useQueryClient } from '@tanstack/react-query'
import { Contact as ContactIcon, TriangleAlert, X } from 'lucide-react'
import { useFocusReturn } from '../core/focus'
import { formatPhoneNumber } from '../core/phone'
import { queryKeys } from '../core/queryKeys'
import { useService } from '../core/service'
import { useNotify } from '../core/shell/context'
import { contactsQuery } from './contactsQuery'

export interface AddContactSheetProps {
  open: boolean
  onOpenChange(open: boolean): void
  /** A canonical number to start the number field with. */
  initialPhoneNumber?: string
  /** Where the focus goes on closing when the control that opened the sheet is gone by then. */
  focusFallback?(): HTMLElement | null | undefined
}

/** The dialog that saves one contact; a modal sheet at the bottom of narrow screens, centred on wide ones. */
export function AddContactSheet({ open, onOpenChange, initialPhoneNumber = '', focusFallback }: AddContactSheetProps) {
  const focusReturn = useFocusReturn(focusFallback)
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/60 backdrop-blur-sm" />
        {/* The portal only renders while open, so every opening (and every new number) starts a fresh form. */}
        <CreateContactForm
          key={initialPhoneNumber}
          initialPhoneNumber={initialPhoneNumber}
          onOpenChange={onOpenChange}
          focusReturn={focusReturn}
        />
      </Dialog.Portal>
    </Dialog.Root>
  )
}

// The border turns green on focus beside the ring that every control shows.
const fieldClass =
  'orv-input w-full rounded-xl border border-orv-line bg-orv-bg px-3 py-2.5 text-orv-ink placeholder:text-orv-gray/70 focus:border-orv-green'

interface CreateContactFormProps {
  initialPhoneNumber: string
  onOpenChange(open: boolean): void
  focusReturn: ReturnType<typeof useFocusReturn>
}

function CreateContactForm({ initialPhoneNumber, onOpenChange, focusReturn }: CreateContactFormProps) {
  const service = useService()
  const queryClient = useQueryClient()
  const notify = useNotify()
  const nameRef = useRef<HTMLInputElement>(null)
  const [name, setName] = useState('')
  const [phoneNumber, setPhoneNumber] = useState(() => (initialPhoneNumber ? formatPhoneNumber(initialPhoneNumber) : ''))
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const canSave = name.trim() !== '' && phoneNumber.trim() !== '' && !busy

  async function save(event: FormEvent) {
    event.preventDefault()
    if (!canSave) return
    setBusy(true)
    setError('')
    try {
      // Sent as typed: the service trims, normalises and checks both fields.
      const { contact } = await service.contacts.create({ name, phone_number: phoneNumber })
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: contactsQuery(service).queryKey }),
        queryClient.invalidateQueries({ queryKey: queryKeys.conversations() }),
      ])
      notify('Contact saved', `${contact.name} is now in Contacts.`)
      onOpenChange(false)
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure))
    } finally {
      setBusy(false)
    }
  }

  const holdWhileBusy = (event: Event) => {
    if (busy) event.preventDefault()
  }

  return (
    <Dialog.Content
      className="orv-card fixed inset-x-0 bottom-0 z-50 max-h-[calc(90*var(--orv-dvh))] overflow-y-auto overscroll-contain rounded-t-3xl border border-orv-line bg-orv-panel p-5 text-orv-ink shadow-2xl outline-none sm:inset-x-auto sm:bottom-auto sm:left-1/2 sm:top-1/2 sm:w-full sm:max-w-md sm:-translate-x-1/2 sm:-translate-y-1/2 sm:rounded-3xl"
      onOpenAutoFocus={(event) => {
        focusReturn.onOpenAutoFocus()
        event.preventDefault()
        nameRef.current?.focus()
      }}
      onCloseAutoFocus={focusReturn.onCloseAutoFocus}
      onEscapeKeyDown={holdWhileBusy}
      onInteractOutside={holdWhileBusy}
    >
      <div className="flex items-center justify-between">
        <span className="grid size-10 place-items-center rounded-full bg-orv-greenSoft text-orv-green">
          <ContactIcon aria-hidden className="size-5" />
        </span>
        <Dialog.Close
          aria-label="Close create contact"
          disabled={busy}
          className="grid size-9 place-items-center rounded-full text-orv-gray hover:bg-orv-raised hover:text-orv-ink disabled:opacity-40"
        >
          <X aria-hidden className="size-5" />
        </Dialog.Close>
      </div>
      <Dialog.Title className="mt-3 text-xl font-semibold">Create contact</Dialog.Title>
      <Dialog.Description className="mt-1 text-sm text-orv-gray">
        Save a name for this number. It will appear in Contacts and Messages.
      </Dialog.Description>
      <form className="mt-5 space-y-4" onSubmit={save}>
        <label className="block space-y-1.5">
          <span className="text-sm font-medium">Name</span>
          <input
            ref={nameRef}
            aria-label="Contact name"
            placeholder="Full name"
            autoComplete="name"
            value={name}
            onChange={(event) => setName(event.target.value)}
            className={fieldClass}
          />
        </label>
        <label className="block space-y-1.5">
          <span className="text-sm font-medium">Phone number</span>
          <input
            aria-label="Contact phone number"
            type="tel"
            inputMode="tel"
            placeholder="(312) 555-0100"
            autoComplete="tel"
            value={phoneNumber}
            onChange={(event) => setPhoneNumber(event.target.value)}
            className={`${fieldClass} font-mono`}
          />
        </label>
        {error ? (
          <div role="alert" className="flex items-start gap-2 rounded-xl border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300">
            <TriangleAlert aria-hidden className="mt-0.5 size-4 shrink-0" />
            <span>{error}</span>
          </div>
        ) : null}
        <div className="flex justify-end gap-2 pt-1">
          <Dialog.Close
            type="button"
            disabled={busy}
            className="rounded-full border border-orv-line px-4 py-2 text-sm font-medium hover:bg-orv-raised disabled:opacity-40"
          >
            Cancel
          </Dialog.Close>
          <button
            type="submit"
            disabled={!canSave}
            className="rounded-full bg-orv-green px-4 py-2 text-sm font-semibold text-black disabled:opacity-40"
          >
            {busy ? 'Saving…' : 'Save contact'}
          </button>
        </div>
      </form>
    </Dialog.Content>
  )
}
