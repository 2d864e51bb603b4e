import { useQueryClient } from '@tanstack/react-query'
import { matchesFind } from '../core/find'
import { contactForNumber } from '../core/phone'
import { queryKeys } from '../core/queryKeys'
import type { Contact, Conversation, Message } from '../core/records'

/** The texts of every thread already loaded in this page, by remote number. */
function loadedTexts(entries: [readonly unknown[], Message[] | undefined][]): Map<string, string[]> {
  const texts = new Map<string, string[]>()
  for (const [key, messages] of entries) {
    const remote = key[1]
    if (typeof remote === 'string' && messages) texts.set(remote, messages.map((m) => m.body))
  }
  return texts
}

export function findConversations(
  conversations: readonly Conversation[],
  contacts: readonly Contact[],
  texts: Map<string, string[]>,
  query: string,
): Conversation[] {
  return conversations.filter((c) =>
    matchesFind(query, {
      name: contactForNumber(contacts, c.remote_number)?.name,
      number: c.remote_number,
      texts: [c.body, ...(texts.get(c.remote_number) ?? [])],
    }),
  )
}

/** The conversations that match what the member typed: name, number, or a loaded message's text. */
export function useFoundConversations(conversations: Conversation[] | undefined, contacts: readonly Contact[], query: string): Conversation[] {
  const queryClient = useQueryClient()
  const list = conversations ?? []
  if (!query.trim()) return list
  return findConversations(list, contacts, loadedTexts(queryClient.getQueriesData<Message[]>({ queryKey: queryKeys.conversation() })), query)
}
