import { useState, type FormEvent } from 'react'
import { useNavigate } from 'react-router'
import { useQueryClient } from '@tanstack/react-query'
import { TriangleAlert } from 'lucide-react'
import { normalizePhoneNumber } from '../core/phone'
import { queryKeys } from '../core/queryKeys'
import { useService } from '../core/service'
import { useNotify } from '../core/shell/context'
import { useSessionDraft } from '../core/storage'
import { failureText, fieldClass, threadPath } from './parts'

export const COMPOSE_TO_KEY = 'orv_compose_to'
export const COMPOSE_BODY_KEY = 'orv_compose_body'

/** A compose panel starts open when either of its drafts survived from earlier in the tab. */
export function hasComposeDraft(): boolean {
  return sessionStorage.getItem(COMPOSE_TO_KEY) !== null || sessionStorage.getItem(COMPOSE_BODY_KEY) !== null
}

/** The new-message form: recipient and text live in session drafts until a send succeeds. */
export function ComposePanel({ onClose }: { onClose(): void }) {
  const service = useService()
  const queryClient = useQueryClient()
  const notify = useNotify()
  const navigate = useNavigate()
  const [recipient, setRecipient] = useSessionDraft(COMPOSE_TO_KEY)
  const [body, setBody] = useSessionDraft(COMPOSE_BODY_KEY)
  const [error, setError] = useState('')
  const preview = service.mode === 'preview'
  const canSend = recipient !== '' && body.trim() !== ''

  async function send(event: FormEvent) {
    event.preventDefault()
    if (!canSend) return
    setError('')
    const to = normalizePhoneNumber(recipient)
    try {
      await service.messages.send(to, body)
    } catch (failure) {
      setError(failureText(failure))
      return
    }
    setBody('')
    setRecipient('')
    onClose()
    await queryClient.invalidateQueries({ queryKey: queryKeys.conversations() })
    if (preview) notify('Preview message added', 'Nothing was sent to a carrier.')
    else notify('Message queued')
    void navigate(threadPath(to))
  }

  return (
    <form onSubmit={send} aria-label="New message" className="orv-card orv-messages-chrome shrink-0 space-y-3 p-4">
      <label className="block space-y-1.5">
        <span className="text-sm font-medium">To</span>
        <input
          type="tel"
          inputMode="tel"
          autoComplete="tel"
          placeholder="(312) 555-0100"
          value={recipient}
          onChange={(event) => setRecipient(event.target.value)}
          className={`${fieldClass} font-mono`}
        />
      </label>
      <label className="block space-y-1.5">
        <span className="text-sm font-medium">Message</span>
        <textarea
          rows={3}
          placeholder="Write a message"
          value={body}
          onChange={(event) => setBody(event.target.value)}
          className={`${fieldClass} resize-none`}
        />
      </label>
      {error ? (
        <p role="alert" className="flex items-start gap-2 text-sm text-red-300">
          <TriangleAlert aria-hidden className="mt-0.5 size-4 shrink-0" />
          <span>{error}</span>
        </p>
      ) : null}
      <div className="flex justify-end">
        <button
          type="submit"
          disabled={!canSend}
          className="rounded-full bg-orv-green px-4 py-2 text-sm font-semibold text-black disabled:opacity-40"
        >
          {preview ? 'Add preview message' : 'Send message'}
        </button>
      </div>
    </form>
  )
}
