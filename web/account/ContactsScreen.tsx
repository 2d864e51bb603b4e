import { Suspense, useEffect, useMemo, useState } from 'react'
import { useNavigate } from 'react-router'
import { Contact as ContactIcon, Phone, TriangleAlert, UserPlus } from 'lucide-react'
import { matchesFind } from '../core/find'
import { contactInitials, formatPhoneNumber } from '../core/phone'
import type { Contact } from '../core/records'
import { useShell } from '../core/shell/context'
import { ChunkBoundary } from '../core/shell/ChunkBoundary'
import { lazyScreen } from '../core/shell/lazyScreen'
import { SearchField } from '../core/shell/SearchField'
import { groupContacts } from './contactsGroups'
import { useListScrollMemory } from './contactsListScroll'
import { useContacts } from './contactsQuery'
import './contacts.css'

// The form's code loads when it is first opened (or in the background once the screen is up).
const AddContact = lazyScreen(() => import('./AddContactSheet'), (m) => m.AddContactSheet)

export const CONTACTS_SCROLL_KEY = 'orv_contacts_scroll_top'

/** The address book: contacts grouped by initial, each with a call button. */
export function ContactsScreen() {
  const { mine } = useShell()
  const contacts = useContacts()
  const [adding, setAdding] = useState(false)
  // Mounted from the first opening on, so that later openings and closings behave as they always have.
  const [everAdded, setEverAdded] = useState(false)
  if (adding && !everAdded) setEverAdded(true)
  useEffect(() => {
    AddContact.preload().catch(() => undefined)
  }, [])
  const callingAvailable = Boolean(mine?.number && mine.telephony.available)
  const [query, setQuery] = useState('')
  const found = useMemo(
    () => (contacts.data ?? []).filter((contact) => matchesFind(query, { name: contact.name, number: contact.phone_number })),
    [contacts.data, query],
  )

  return (
    <section className="orv-contacts-screen flex min-h-0 flex-1 flex-col gap-4 pt-5">
      <header className="flex shrink-0 items-end justify-between gap-3">
        <div>
          <p className="font-mono text-[11px] font-semibold uppercase tracking-[0.18em] text-orv-gray">Address book</p>
          <h1 className="mt-1 text-2xl font-semibold">Contacts</h1>
        </div>
        <button
          type="button"
          aria-label="Add contact"
          title="Add contact"
          onClick={() => setAdding(true)}
          className="grid size-11 place-items-center rounded-full bg-orv-green text-black hover:brightness-110"
        >
          <UserPlus aria-hidden className="size-5" />
        </button>
      </header>

      {contacts.isPending ? (
        <div className="orv-card space-y-3 rounded-3xl border border-orv-line bg-orv-panel p-4" aria-hidden>
          {[0, 1, 2, 3].map((row) => (
            <div key={row} className="flex animate-pulse items-center gap-3">
              <div className="size-10 rounded-full bg-orv-raised" />
              <div className="h-4 flex-1 rounded bg-orv-raised" />
            </div>
          ))}
        </div>
      ) : contacts.isError ? (
        <div role="alert" className="flex items-start gap-2 rounded-xl border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300">
          <TriangleAlert aria-hidden className="mt-0.5 size-4 shrink-0" />
          <span>{contacts.error.message}</span>
        </div>
      ) : contacts.data.length === 0 ? (
        <div className="orv-card flex flex-col items-center gap-2 rounded-3xl border border-orv-line bg-orv-panel px-6 py-10 text-center">
          <ContactIcon aria-hidden className="size-8 text-orv-gray" />
          <p className="font-semibold">No contacts yet</p>
          <p className="text-sm text-orv-gray">Add someone here or save a number from Messages.</p>
        </div>
      ) : (
        <>
          <SearchField label="Search contacts" value={query} onChange={setQuery} className="shrink-0" />
          {found.length === 0 ? (
            <p className="orv-card rounded-3xl border border-orv-line bg-orv-panel px-6 py-8 text-center text-sm text-orv-gray">No contacts match.</p>
          ) : (
            <ContactList contacts={found} callingAvailable={callingAvailable} />
          )}
        </>
      )}

      {everAdded && (
        <ChunkBoundary>
          <Suspense fallback={null}>
            <AddContact.Screen open={adding} onOpenChange={setAdding} />
          </Suspense>
        </ChunkBoundary>
      )}
    </section>
  )
}

function ContactList({ contacts, callingAvailable }: { contacts: Contact[]; callingAvailable: boolean }) {
  const navigate = useNavigate()
  const groups = useMemo(() => groupContacts(contacts), [contacts])
  const { ref: listRef, onScroll } = useListScrollMemory<HTMLDivElement>(CONTACTS_SCROLL_KEY, contacts.length)

  return (
    <div
      ref={listRef}
      onScroll={onScroll}
      role="region"
      aria-label="Contact list"
      // While every call button is disabled the list holds no control, so it needs its own tab stop to scroll.
      tabIndex={callingAvailable ? undefined : 0}
      className="orv-card min-h-0 flex-1 overflow-y-auto overscroll-contain rounded-3xl border border-orv-line bg-orv-panel"
    >
      {groups.map((group) => (
        <section key={group.name} aria-label={group.name}>
          <h2 className="sticky top-0 z-10 border-b border-orv-line bg-orv-panel/95 px-4 py-1.5 font-mono text-xs font-semibold uppercase tracking-[0.18em] text-orv-green backdrop-blur">
            {group.name}
          </h2>
          <ul>
            {group.contacts.map((contact) => (
              <li key={contact.id} className="flex items-center gap-3 border-b border-orv-line/60 px-4 py-3 last:border-b-0">
                <span
                  aria-hidden
                  className="grid size-10 shrink-0 place-items-center rounded-full bg-orv-greenSoft font-semibold text-orv-green"
                >
                  {contactInitials(contact.name)}
                </span>
                <div className="min-w-0 flex-1">
                  <p className="truncate font-medium">{contact.name}</p>
                  <p className="font-mono text-xs text-orv-gray">{formatPhoneNumber(contact.phone_number)}</p>
                </div>
                <button
                  type="button"
                  aria-label={`Call ${contact.name}`}
                  title={`Call ${contact.name}`}
                  disabled={!callingAvailable}
                  onClick={() => navigate(`/dialer/${encodeURIComponent(contact.phone_number)}`)}
                  className="grid size-10 shrink-0 place-items-center rounded-full border border-orv-line text-orv-green hover:bg-orv-greenSoft disabled:cursor-not-allowed disabled:opacity-35"
                >
                  <Phone aria-hidden className="size-4" />
                </button>
              </li>
            ))}
          </ul>
        </section>
      ))}
    </div>
  )
}
