import { useCallback, useRef, useState, type ReactNode } from 'react'
import * as Toast from '@radix-ui/react-toast'
import { X } from 'lucide-react'
import { NotifyContext, type Notify } from './context'

export const TOAST_DURATION_MS = 3600

interface ShownToast {
  /** Creation time in milliseconds; a new id remounts the toast even with the same text. */
  id: number
  title: string
  description: string
}

/** Provides `notify`; a new notification replaces the one on screen. */
export function Toaster({ children }: { children: ReactNode }) {
  const [toast, setToast] = useState<ShownToast | null>(null)
  const lastId = useRef(0)

  const notify = useCallback<Notify>((title, description = '') => {
    // Two calls in the same millisecond still get distinct ids.
    const id = Math.max(Date.now(), lastId.current + 1)
    lastId.current = id
    setToast({ id, title, description })
  }, [])

  const closed = (id: number) => (open: boolean) => {
    if (!open) setToast((current) => (current?.id === id ? null : current))
  }

  return (
    <Toast.Provider duration={TOAST_DURATION_MS} swipeDirection="right" label="Notification">
      <NotifyContext.Provider value={notify}>{children}</NotifyContext.Provider>
      {toast && (
        <Toast.Root key={toast.id} open onOpenChange={closed(toast.id)}
          className="orv-toast flex items-start gap-3 rounded-2xl border border-orv-line bg-orv-raised p-4 shadow-2xl shadow-black/60">
          <div className="min-w-0 flex-1">
            <Toast.Title className="font-semibold">{toast.title}</Toast.Title>
            {toast.description && <Toast.Description className="mt-1 text-sm text-orv-gray">{toast.description}</Toast.Description>}
          </div>
          <Toast.Close aria-label="Dismiss notification" className="rounded-lg p-1 text-orv-gray hover:text-orv-ink">
            <X size={16} aria-hidden="true" />
          </Toast.Close>
        </Toast.Root>
      )}
      <Toast.Viewport className="orv-toast-viewport fixed right-3 z-[100] m-0 flex w-[calc(100vw-1.5rem)] max-w-sm list-none flex-col outline-none" />
    </Toast.Provider>
  )
}
