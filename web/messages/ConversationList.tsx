import { useNavigate } from 'react-router'
import { MessageSquare } from 'lucide-react'
import { useListScrollMemory } from '../account/contactsListScroll'
import { contactForNumber, contactInitials, formatPhoneNumber } from '../core/phone'
import type { Contact, Conversation } from '../core/records'
import { formatShortTime } from '../core/timestamps'
import { threadPath } from './parts'

export const MESSAGES_SCROLL_KEY = 'orv_messages_scroll_top'

export interface ConversationListProps {
  conversations: Conversation[]
  loading: boolean
  contacts: Contact[]
  selected: string | null
  /** The list is a search's result: an empty one means nothing matched. */
  filtered?: boolean
  className?: string
}

/** The inbox rows in the service's order, with the selected conversation tinted. */
export function ConversationList({ conversations, loading, contacts, selected, filtered = false, className = '' }: ConversationListProps) {
  const navigate = useNavigate()
  // A list hidden while a thread stands alone loses its offset; put it back when it returns.
  const { ref: listRef, onScroll } = useListScrollMemory<HTMLDivElement>(MESSAGES_SCROLL_KEY, conversations.length, selected)

  return (
    <div
      ref={listRef}
      onScroll={onScroll}
      role="region"
      aria-label="Conversation list"
      className={`min-h-0 overflow-y-auto overscroll-contain ${className}`}
    >
      {loading ? (
        <div aria-hidden className="divide-y divide-orv-line">
          {[0, 1, 2].map((row) => (
            <div key={row} className="flex animate-pulse items-center gap-3 px-4 py-3.5">
              <div className="size-11 rounded-full bg-orv-raised" />
              <div className="flex-1 space-y-2">
                <div className="h-3.5 w-2/5 rounded bg-orv-raised" />
                <div className="h-3 w-4/5 rounded bg-orv-raised" />
              </div>
            </div>
          ))}
        </div>
      ) : conversations.length === 0 && filtered ? (
        <p className="px-6 py-12 text-center text-sm text-orv-gray">No conversations match.</p>
      ) : conversations.length === 0 ? (
        <div className="flex flex-col items-center gap-2 px-6 py-12 text-center">
          <MessageSquare aria-hidden className="size-8 text-orv-gray" />
          <p className="font-semibold">No conversations yet</p>
          <p className="text-sm text-orv-gray">Start a message when you are ready.</p>
        </div>
      ) : (
        <ul className="divide-y divide-orv-line">
          {conversations.map((conversation) => (
            <li key={conversation.remote_number}>
              <ConversationRow
                conversation={conversation}
                contact={contactForNumber(contacts, conversation.remote_number)}
                tinted={conversation.remote_number === selected}
                onOpen={() => navigate(threadPath(conversation.remote_number))}
              />
            </li>
          ))}
        </ul>
      )}
    </div>
  )
}

interface RowProps {
  conversation: Conversation
  contact: Contact | undefined
  tinted: boolean
  onOpen(): void
}

function ConversationRow({ conversation, contact, tinted, onOpen }: RowProps) {
  const unread = conversation.unread_count > 0
  // The usual grey is too faint on the green tint of the selected row; a lighter grey reads there.
  const secondary = tinted ? 'text-orv-ink/75' : 'text-orv-gray'
  return (
    <button
      type="button"
      onClick={onOpen}
      aria-current={tinted ? 'true' : undefined}
      className={`flex w-full items-center gap-3 px-4 py-3.5 text-left ${tinted ? 'bg-orv-greenSoft' : 'hover:bg-orv-raised'}`}
    >
      <span aria-hidden className="grid size-11 shrink-0 place-items-center rounded-full bg-orv-raised font-semibold text-orv-green">
        {contact ? contactInitials(contact.name) : <MessageSquare className="size-5" />}
      </span>
      <span className="min-w-0 flex-1">
        <span className="flex items-baseline justify-between gap-2">
          <span className={`truncate font-medium ${contact ? '' : 'font-mono text-sm'}`}>
            {contact ? contact.name : formatPhoneNumber(conversation.remote_number)}
          </span>
          <time dateTime={conversation.timestamp} className={`shrink-0 text-xs ${secondary}`}>
            {formatShortTime(conversation.timestamp)}
          </time>
        </span>
        <span className={`mt-0.5 block truncate text-sm ${secondary}`}>{conversation.body}</span>
      </span>
      {unread ? (
        <span className="shrink-0 rounded-full bg-orv-green px-2 py-0.5 text-xs font-semibold text-black">
          {conversation.unread_count}
          <span className="sr-only"> unread</span>
        </span>
      ) : null}
    </button>
  )
}
