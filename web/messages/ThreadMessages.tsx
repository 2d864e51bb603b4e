import { useEffect, useRef } from 'react'
import type { Message } from '../core/records'
import { formatShortTime } from '../core/timestamps'
import { FailureBox } from './parts'

export interface ThreadMessagesProps {
  messages: Message[] | undefined
  loading: boolean
  error: Error | null
  label: string
}

/** The bubbles of one conversation, oldest first, kept scrolled to the newest. */
export function ThreadMessages({ messages, loading, error, label }: ThreadMessagesProps) {
  const endRef = useRef<HTMLDivElement>(null)
  useEffect(() => {
    if (messages) endRef.current?.scrollIntoView({ block: 'end' })
  }, [messages])

  return (
    // Holds no control of its own, so it takes a tab stop to be scrolled from the keyboard.
    <div role="log" aria-label={label} tabIndex={0} className="min-h-0 flex-1 space-y-2 overflow-y-auto overscroll-contain px-4 py-4">
      {loading ? (
        <div aria-hidden className="space-y-2">
          <div className="h-12 w-3/5 animate-pulse rounded-2xl rounded-bl-md bg-orv-raised" />
          <div className="ml-auto h-12 w-1/2 animate-pulse rounded-2xl rounded-br-md bg-orv-greenSoft" />
        </div>
      ) : null}
      {error ? <FailureBox>{error.message}</FailureBox> : null}
      {messages?.map((message) => <Bubble key={message.id} message={message} />)}
      <div ref={endRef} data-thread-end />
    </div>
  )
}

function Bubble({ message }: { message: Message }) {
  const outbound = message.direction === 'outbound'
  return (
    <article
      data-direction={message.direction}
      className={`w-fit max-w-[82%] rounded-2xl px-3.5 py-2 ${
        outbound ? 'ml-auto rounded-br-md bg-orv-green text-black' : 'rounded-bl-md bg-orv-raised text-orv-ink'
      }`}
    >
      <p className="break-words text-[0.95rem] leading-snug">{message.body}</p>
      <p className={`mt-1 flex gap-2 text-[0.7rem] ${outbound ? 'justify-end text-black/65' : 'text-orv-gray'}`}>
        <time dateTime={message.timestamp}>{formatShortTime(message.timestamp)}</time>
        {outbound && message.provider_status ? <span className="uppercase">{message.provider_status}</span> : null}
      </p>
    </article>
  )
}
