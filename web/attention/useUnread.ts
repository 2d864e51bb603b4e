import { useEffect } from 'react'
import { useLocation } from 'react-router'
import { useShell } from '../core/shell/context'
import { useConversations, useMessageEvents } from '../messages/messagesQueries'
import { useVoicemails } from '../voice/queries'
import { hostUnreadReporter } from './hostUnread'
import { titleWithCount, unreadMessages, unreadVoicemails } from './unread'

export interface UnreadCounts {
  messages: number
  voicemails: number
}

/**
 * The inbox and the mailbox, kept loaded on every screen so their unread counts stay current:
 * the event stream refreshes the inbox (the Messages screen holds its own subscription while
 * shown) and the mailbox reloads on its timer.
 */
export function useUnreadData() {
  const { mine } = useShell()
  const { pathname } = useLocation()
  const number = mine?.number ?? null
  const available = Boolean(number && mine?.telephony.available)
  useMessageEvents(!pathname.startsWith('/messages'))
  const conversations = useConversations(number?.id ?? null, available)
  const voicemails = useVoicemails()
  const counts: UnreadCounts = {
    messages: available ? unreadMessages(conversations.data) : 0,
    voicemails: unreadVoicemails(voicemails.data?.voicemails),
  }
  return { counts, conversations: available ? conversations.data : undefined, voicemails: voicemails.data?.voicemails }
}

/** Puts the total in the window's title and, inside the desktop host, on the host's badge. */
export function useUnreadTitle(total: number): void {
  useEffect(() => {
    const plain = plainTitle()
    document.title = titleWithCount(total, plain)
    hostUnreadReporter()?.report(total)
  }, [total])
  // Signing out leaves the page: nothing unread then.
  useEffect(
    () => () => {
      document.title = plainTitle()
      hostUnreadReporter()?.report(0)
    },
    [],
  )
}

// The page's own title, taken before the first count replaces it.
let originalTitle: string | undefined
function plainTitle(): string {
  if (originalTitle === undefined) originalTitle = /^\(\d+\) Orvane$/.test(document.title) ? 'Orvane' : document.title
  return originalTitle
}
