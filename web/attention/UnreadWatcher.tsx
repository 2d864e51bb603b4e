import type { ReactNode } from 'react'
import { useAttentionNotifications } from './useAttentionNotifications'
import { useUnreadData, useUnreadTitle, type UnreadCounts } from './useUnread'

/** Keeps the unread counts current on every signed-in screen, notifies what is new, and hands the counts to the navigation. */
export function UnreadWatcher({ children }: { children: (counts: UnreadCounts) => ReactNode }) {
  const { counts, conversations, voicemails } = useUnreadData()
  useAttentionNotifications(conversations, voicemails)
  useUnreadTitle(counts.messages + counts.voicemails)
  return children(counts)
}
