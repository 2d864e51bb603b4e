import type { Conversation, Voicemail } from '../core/records'

// What the member has not seen yet, counted the same way everywhere it is shown.

const countOf = (value: number) => (Number.isFinite(value) && value > 0 ? Math.floor(value) : 0)

export function unreadMessages(conversations: readonly Conversation[] | undefined): number {
  return (conversations ?? []).reduce((sum, c) => sum + countOf(c.unread_count), 0)
}

export function unreadVoicemails(voicemails: readonly Voicemail[] | undefined): number {
  return (voicemails ?? []).filter((v) => !v.read_at).length
}

/** The window's title: the count in front while anything is unread, the page's own title otherwise. */
export function titleWithCount(count: number, plainTitle: string): string {
  return count > 0 ? `(${count}) Orvane` : plainTitle
}

/** A short label for a tab badge; large counts are capped so the badge keeps its size. */
export function badgeText(count: number): string {
  return count > 99 ? '99+' : String(count)
}
