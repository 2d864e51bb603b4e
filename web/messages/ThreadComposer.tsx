import type { KeyboardEvent } from 'react'
import { SendHorizontal } from 'lucide-react'

export interface ThreadComposerProps {
  draft: string
  onDraftChange(text: string): void
  onSend(): void
  error: string
  preview: boolean
}

/** The field under a thread: Enter sends, Shift+Enter starts a new line. */
export function ThreadComposer({ draft, onDraftChange, onSend, error, preview }: ThreadComposerProps) {
  const canSend = draft.trim() !== ''

  function onKeyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
    // Enter that confirms an input-method candidate belongs to the input method, not to us.
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return
    event.preventDefault()
    if (canSend) onSend()
  }

  return (
    <div className="orv-thread-composer shrink-0 border-t border-orv-line px-3 pb-3 pt-2.5">
      {error ? (
        <p role="alert" className="mb-2 px-1 text-sm text-red-300">
          {error}
        </p>
      ) : null}
      <div className="flex items-end gap-2">
        <textarea
          aria-label="Message"
          data-orv-message-input="true"
          placeholder={preview ? 'Add a fictional message' : 'Message'}
          value={draft}
          onChange={(event) => onDraftChange(event.target.value)}
          onKeyDown={onKeyDown}
          rows={1}
          className="orv-input field-sizing-content max-h-32 min-h-12 flex-1 resize-none px-3.5 py-3 text-orv-ink placeholder:text-orv-gray/70 focus:border-orv-green"
        />
        <button
          type="button"
          aria-label="Send message"
          disabled={!canSend}
          // Keeps the focus (and an on-screen keyboard) on the field when pressed with a pointer.
          onMouseDown={(event) => event.preventDefault()}
          onClick={onSend}
          className="grid size-12 shrink-0 place-items-center rounded-full bg-orv-green text-black disabled:opacity-40"
        >
          <SendHorizontal aria-hidden className="size-5" />
        </button>
      </div>
    </div>
  )
}
