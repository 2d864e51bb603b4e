import * as Dialog from '@radix-ui/react-dialog'
import { ChevronRight, Flame, X } from 'lucide-react'
import { useFocusReturn } from '../core/focus'
import { ABOUT_LINKS } from './aboutLinks'
import { sheetOverlayClass, sheetPanelClass } from './ui'

/** The service's identity and its documents; each opens apart from the app and without a referrer. */
export function AboutDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const focusReturn = useFocusReturn()
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className={sheetOverlayClass} />
        <Dialog.Content className={`${sheetPanelClass} flex flex-col`} {...focusReturn}>
          <div className="flex items-start gap-3 border-b border-orv-line p-5">
            <span className="grid size-10 shrink-0 place-items-center rounded-2xl bg-orv-greenSoft text-orv-green">
              <Flame aria-hidden className="size-5" />
            </span>
            <div className="min-w-0 flex-1">
              <Dialog.Title className="text-lg font-semibold">About Orvane</Dialog.Title>
              <Dialog.Description className="text-sm text-orv-gray">A service of Quillmere LLC</Dialog.Description>
            </div>
            <Dialog.Close
              aria-label="Close About Orvane"
              className="grid size-9 place-items-center rounded-full text-orv-gray hover:bg-orv-raised hover:text-orv-ink"
            >
              <X aria-hidden className="size-4" />
            </Dialog.Close>
          </div>
          <nav aria-label="Orvane information and legal pages" className="min-h-40 flex-1 overflow-y-auto p-3">
            <ul className="space-y-1">
              {ABOUT_LINKS.map(({ title, description, icon: Icon, href }) => (
                <li key={title}>
                  <a
                    href={href}
                    target="_blank"
                    rel="noreferrer"
                    aria-label={title}
                    className="flex items-center gap-3 rounded-2xl p-3 hover:bg-orv-raised"
                  >
                    <span className="grid size-9 shrink-0 place-items-center rounded-xl bg-orv-greenSoft text-orv-green">
                      <Icon aria-hidden className="size-4" />
                    </span>
                    <span className="min-w-0 flex-1">
                      <span className="block text-sm font-bold text-orv-ink">{title}</span>
                      <span className="block text-xs text-orv-gray">{description}</span>
                    </span>
                    <ChevronRight aria-hidden className="size-4 shrink-0 text-orv-gray" />
                  </a>
                </li>
              ))}
            </ul>
          </nav>
          <p className="border-t border-orv-line px-5 py-3 text-xs text-orv-gray">
            Orvane is the public brand. Quillmere LLC is the legal entity.
          </p>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  )
}
