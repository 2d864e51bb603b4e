import type { ReactNode } from 'react'
import { useUnreadData, useUnreadTitle, type UnreadCounts } from './useUnread'

/** Keeps the unread counts current on every signed-in screen and hands them to the navigation. */
export function UnreadWatcher({ children }: { children: (counts: UnreadCounts) => ReactNode }) {
  const { counts } = useUnreadData()
  useUnreadTitle(counts.messages + counts.voicemails)
  return children(counts)
}
