import { useContext, useEffect, useRef, useState } from 'react'
import { useNavigate } from 'react-router'
import { useQueryClient, type QueryClient } from '@tanstack/react-query'
import { conversationsQuery } from '../messages/messagesQueries'
import { useService, type ServiceClient } from '../core/service'
import { NotifyContext, type Notify } from '../core/shell/context'
import { mineQueryOptions } from '../core/shell/mineQuery'
import { desktopLinkSource, type HostLinkSource } from '../core/links/hostLinks'
import { prepareLink } from '../core/links/openLink'
import { takePendingLink } from '../core/links/pendingLink'
import { hostLink, type LinkReading, type PhoneLink } from '../core/links/phoneLink'

const ignore = () => undefined

export const LINK_FAILED_TITLE = 'Phone link not opened'

async function hasConversation(service: ServiceClient, queryClient: QueryClient, number: string): Promise<boolean> {
  const mine = await queryClient.fetchQuery(mineQueryOptions(service))
  if (!mine.number || !mine.telephony.available) return false
  const conversations = await queryClient.fetchQuery(conversationsQuery(service, mine.number.id))
  return conversations.some((conversation) => conversation.remote_number === number)
}

function messageOf(error: unknown): string {
  if (error instanceof Error && error.message) return error.message
  return typeof error === 'string' && error ? error : 'The desktop app did not hand over the link.'
}

/**
 * Opens the phone links that reach the signed-in app: one a browser tab kept from before sign-in,
 * and inside the desktop host the host's pending link, at start and on each "open-link" event.
 * Answers a number that changes with every opened link, so the screen it lands on starts afresh
 * and shows the drafts the link filled in, even when it was already showing.
 */
export function usePhoneLinks(source: HostLinkSource | null = desktopLinkSource()): number {
  const service = useService()
  const queryClient = useQueryClient()
  const navigate = useNavigate()
  // The app always has its toast host; a shell rendered without one only loses the messages.
  const notify: Notify = useContext(NotifyContext) ?? ignore
  const [generation, setGeneration] = useState(0)

  const act = useRef<(reading: LinkReading) => Promise<void>>(async () => undefined)
  const warn = useRef(notify)
  useEffect(() => {
    warn.current = notify
    act.current = async (reading) => {
      if (!reading.ok) {
        notify(LINK_FAILED_TITLE, reading.message)
        return
      }
      const link: PhoneLink = reading.link
      const path = await prepareLink(link, (number) => hasConversation(service, queryClient, number))
      await navigate(path)
      setGeneration((count) => count + 1)
    }
  })

  const hostSource = useRef(source)
  useEffect(() => {
    // One link at a time, in the order they came.
    let queue = Promise.resolve()
    const run = (task: () => Promise<void>) => {
      queue = queue.then(task).catch(() => undefined)
    }

    const kept = takePendingLink()
    if (kept !== null) run(() => act.current(hostLink(kept)))

    const host = hostSource.current
    if (!host) return
    // The host's answer is the one source: an event only says that there is something to take.
    const take = async () => {
      let pending: unknown
      try {
        pending = await host.take()
      } catch (error) {
        warn.current(LINK_FAILED_TITLE, messageOf(error))
        return
      }
      if (pending !== null && pending !== undefined) await act.current(hostLink(pending))
    }
    let stop: (() => void) | undefined
    let mounted = true
    // Listen first, then take: a link that comes in between is announced, not lost.
    host.listen(() => run(take)).then(
      (stopListening) => {
        if (mounted) stop = stopListening
        else stopListening()
        run(take)
      },
      () => run(take),
    )
    return () => {
      mounted = false
      stop?.()
    }
  }, [])

  return generation
}
