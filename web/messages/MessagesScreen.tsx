import { useCallback, useState } from 'react'
import { useNavigate, useParams } from 'react-router'
import { useQueryClient } from '@tanstack/react-query'
import { MessageSquare, Plus, X } from 'lucide-react'
import { useContacts } from '../account/contactsQuery'
import { contactForNumber, normalizePhoneNumber } from '../core/phone'
import { queryKeys } from '../core/queryKeys'
import { useShell } from '../core/shell/context'
import { SearchField } from '../core/shell/SearchField'
import { ComposePanel, hasComposeDraft } from './ComposePanel'
import { ConversationList } from './ConversationList'
import { ConversationThread } from './ConversationThread'
import { useFoundConversations } from './findConversations'
import { useConversations, useMessageEvents } from './messagesQueries'
import { FailureBox } from './parts'
import './messages.css'

/** The inbox of the active number, with the selected conversation beside or instead of the list. */
export function MessagesScreen() {
  const { mine } = useShell()
  const { phone } = useParams()
  const navigate = useNavigate()
  const queryClient = useQueryClient()
  const [composing, setComposing] = useState(hasComposeDraft)
  useMessageEvents()

  const number = mine?.number ?? null
  const available = Boolean(number && mine?.telephony.available)
  const selected = phone === undefined ? null : normalizePhoneNumber(phone)
  const conversations = useConversations(number?.id ?? null, available)
  const contacts = useContacts()
  const contactList = contacts.data ?? []

  const [query, setQuery] = useState('')
  const found = useFoundConversations(conversations.data, contactList, query)

  const onBack = useCallback(() => navigate('/messages'), [navigate])
  const onSent = useCallback(() => queryClient.invalidateQueries({ queryKey: queryKeys.conversations() }), [queryClient])

  return (
    <section className="orv-messages-screen flex min-h-0 flex-1 flex-col gap-4 pt-5">
      <header className="orv-messages-chrome flex shrink-0 items-end justify-between gap-3">
        <div>
          <p className="font-mono text-[11px] font-semibold uppercase tracking-[0.18em] text-orv-gray">Inbox</p>
          <h1 className="mt-1 text-2xl font-semibold">Messages</h1>
        </div>
        <button
          type="button"
          aria-label="Compose message"
          aria-expanded={composing}
          disabled={!available}
          onClick={() => setComposing((open) => !open)}
          className="grid size-11 place-items-center rounded-full bg-orv-green text-black disabled:cursor-not-allowed disabled:opacity-35"
        >
          {composing ? <X aria-hidden className="size-5" /> : <Plus aria-hidden className="size-5" />}
        </button>
      </header>

      {available ? null : (
        <div className="orv-card orv-messages-chrome flex shrink-0 items-start gap-3 p-5">
          <MessageSquare aria-hidden className="mt-0.5 size-6 shrink-0 text-orv-green" />
          <div>
            <h2 className="font-semibold">Your inbox will open with your number.</h2>
            <p className="mt-1 text-sm text-orv-gray">
              {mine?.telephony.message || 'Choose an active number before starting a conversation.'}
            </p>
          </div>
        </div>
      )}

      {composing ? <ComposePanel onClose={() => setComposing(false)} /> : null}

      {conversations.isError ? (
        <FailureBox className="orv-messages-chrome shrink-0">{conversations.error.message}</FailureBox>
      ) : null}

      {available ? (
        <div className="orv-card orv-messages-workspace flex min-h-0 flex-1 overflow-hidden md:grid md:grid-cols-[20rem_minmax(0,1fr)] md:grid-rows-[minmax(0,1fr)]">
          <div className={`min-h-0 min-w-0 flex-col md:flex md:border-r md:border-orv-line ${selected ? 'hidden' : 'flex flex-1'}`}>
            <SearchField label="Search conversations" value={query} onChange={setQuery} className="m-3 mb-1 shrink-0" />
            <ConversationList
              conversations={found}
              loading={conversations.isPending}
              contacts={contactList}
              selected={selected}
              filtered={query.trim() !== ''}
              className="flex-1"
            />
          </div>
          <div className={`orv-messages-pane min-h-0 min-w-0 flex-1 ${selected ? '' : 'hidden md:block'}`}>
            {selected ? (
              <ConversationThread
                key={selected}
                contact={contactForNumber(contactList, selected)}
                remoteNumber={selected}
                onBack={onBack}
                onSent={onSent}
              />
            ) : (
              <div className="flex h-full flex-col items-center justify-center gap-2 px-6 text-center">
                <MessageSquare aria-hidden className="size-8 text-orv-gray" />
                <p className="font-semibold">Select a conversation</p>
                <p className="text-sm text-orv-gray">Your thread will appear here.</p>
              </div>
            )}
          </div>
        </div>
      ) : null}
    </section>
  )
}
