import { useEffect, useState } from 'react'
import * as Dialog from '@radix-ui/react-dialog'
import { Download, X } from 'lucide-react'
import { DESKTOP_INSTALLER_URL } from './aboutLinks'
import { COMPANION_DELAY_MS, dismissCompanion, shouldOfferCompanion } from './companion'

/** A one-time offer of the Windows companion, decided once when the frame is created. */
export function DesktopCompanionSuggestion() {
  const [offered] = useState(shouldOfferCompanion)
  const [shown, setShown] = useState(false)

  useEffect(() => {
    if (!offered) return
    const timer = window.setTimeout(() => setShown(true), COMPANION_DELAY_MS)
    return () => window.clearTimeout(timer)
  }, [offered])

  function dismiss() {
    dismissCompanion()
    setShown(false)
  }

  // Only the two explicit choices dismiss it; Escape and presses beside it are ignored.
  const ignore = (event: Event) => event.preventDefault()
  return (
    <Dialog.Root open={shown}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[80] bg-black/60 backdrop-blur-sm" />
        <Dialog.Content
          onEscapeKeyDown={ignore}
          onPointerDownOutside={ignore}
          onInteractOutside={ignore}
          className="orv-card fixed left-1/2 top-1/2 z-[80] max-h-[calc(100*var(--orv-dvh)-2rem)] w-[calc(100%-2rem)] max-w-sm -translate-x-1/2 -translate-y-1/2 overflow-y-auto overscroll-contain rounded-3xl border border-orv-line bg-orv-panel p-6 text-center text-orv-ink shadow-2xl outline-none"
        >
          <button
            type="button"
            aria-label="Dismiss desktop app suggestion"
            onClick={dismiss}
            className="absolute right-3 top-3 grid size-9 place-items-center rounded-full text-orv-gray hover:bg-orv-raised hover:text-orv-ink"
          >
            <X aria-hidden className="size-4" />
          </button>
          <span className="mx-auto grid size-12 place-items-center rounded-2xl bg-orv-greenSoft text-orv-green">
            <Download aria-hidden className="size-6" />
          </span>
          <Dialog.Title className="mt-4 text-lg font-semibold">Keep calls visible on your PC</Dialog.Title>
          <Dialog.Description className="mt-2 text-sm text-orv-gray">
            Install the optional Windows companion for an incoming-call window, tray controls, and an always-on-top toggle.
          </Dialog.Description>
          <a
            href={DESKTOP_INSTALLER_URL}
            className="mt-5 flex items-center justify-center gap-2 rounded-xl bg-orv-green px-4 py-2.5 text-sm font-semibold text-black hover:brightness-110"
          >
            <Download aria-hidden className="size-4" />
            Download for Windows
          </a>
          <button type="button" onClick={dismiss} className="mt-3 text-sm font-medium text-orv-gray hover:text-orv-ink">
            Keep using the browser
          </button>
          <p className="mt-4 text-xs text-orv-gray">Windows alpha download. It is optional and uses your normal Orvane login.</p>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  )
}
