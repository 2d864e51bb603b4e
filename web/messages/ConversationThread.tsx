import { useState } from 'react'
import { useNavigate } from 'react-router'
import { useQueryClient } from '@tanstack/react-query'
import { ArrowLeft, Phone, UserPlus } from 'lucide-react'
import { AddContactSheet } from '../account/AddContactSheet'
import { formatPhoneNumber } from '../core/phone'
import type { Contact } from '../core/records'
import { useService } from '../core/service'
import { useNotify } from '../core/shell/context'
import { useSessionDraft } from '../core/storage'
import { conversationQuery, useConversation } from './messagesQueries'
import { failureText } from './parts'
import { ThreadComposer } from './ThreadComposer'
import { ThreadMessages } from './ThreadMessages'

export interface ConversationThreadProps {
  contact: Contact | undefined
  /** The other party, canonical. */
  remoteNumber: string
  onBack(): void
  /** Called after a successful send; the host refreshes its list. */
  onSent(): Promise<unknown> | void
}

export const MESSAGE_DRAFT_PREFIX = 'orv_message_draft:'

const iconButton = 'grid size-10 shrink-0 place-items-center rounded-full border border-orv-line hover:bg-orv-raised'

/** One conversation: who it is with, its messages and the composer with this number's own draft. */
export function ConversationThread({ contact, remoteNumber, onBack, onSent }: ConversationThreadProps) {
  const service = useService()
  const queryClient = useQueryClient()
  const notify = useNotify()
  const navigate = useNavigate()
  const messages = useConversation(remoteNumber)
  const [draft, setDraft] = useSessionDraft(MESSAGE_DRAFT_PREFIX + remoteNumber)
  const [error, setError] = useState('')
  const [adding, setAdding] = useState(false)
  const display = formatPhoneNumber(remoteNumber)
  const preview = service.mode === 'preview'

  async function send() {
    setError('')
    try {
      await service.messages.send(remoteNumber, draft)
    } catch (failure) {
      setError(failureText(failure))
      return
    }
    setDraft('')
    await Promise.all([
      queryClient.invalidateQueries({ queryKey: conversationQuery(service, remoteNumber).queryKey }),
      onSent(),
    ])
    if (preview) notify('Preview message added', 'Nothing was sent to a carrier.')
    else notify('Message queued')
  }

  return (
    <div className="orv-thread flex h-full min-h-0 flex-col">
      <header className="flex shrink-0 items-center gap-3 border-b border-orv-line px-3 py-3">
        <button type="button" aria-label="Back to conversations" onClick={onBack} className={`${iconButton} md:hidden`}>
          <ArrowLeft aria-hidden className="size-5" />
        </button>
        <div className="min-w-0 flex-1">
          {contact ? (
            <>
              <h2 className="truncate font-semibold">{contact.name}</h2>
              <p className="font-mono text-xs text-orv-gray">{display}</p>
            </>
          ) : (
            <>
              <h2 className="truncate font-mono font-semibold">{display}</h2>
              <p className="font-mono text-[0.65rem] uppercase tracking-[0.16em] text-orv-green">Unnamed number</p>
            </>
          )}
        </div>
        {contact ? null : (
          <button
            type="button"
            aria-label={`Add ${display} to contacts`}
            title="Add contact"
            onClick={() => setAdding(true)}
            className={`${iconButton} text-orv-ink`}
          >
            <UserPlus aria-hidden className="size-4" />
          </button>
        )}
        <button
          type="button"
          aria-label={`Call ${display}`}
          title={`Call ${display}`}
          onClick={() => navigate(`/dialer/${encodeURIComponent(remoteNumber)}`)}
          className={`${iconButton} text-orv-green`}
        >
          <Phone aria-hidden className="size-4" />
        </button>
      </header>
      <ThreadMessages
        messages={messages.data}
        loading={messages.isPending}
        error={messages.error}
        label={`Messages with ${contact?.name ?? display}`}
      />
      <ThreadComposer draft={draft} onDraftChange={setDraft} onSend={send} error={error} preview={preview} />
      <AddContactSheet
        open={adding}
        onOpenChange={setAdding}
        initialPhoneNumber={remoteNumber}
        // Once saved, the number has a name and its add button is gone: the composer takes the focus.
        focusFallback={() => document.querySelector<HTMLElement>('[data-orv-message-input]')}
      />
    </div>
  )
}
