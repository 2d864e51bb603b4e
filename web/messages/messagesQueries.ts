import { queryOptions, useQuery, useQueryClient } from '@tanstack/react-query'
import { useEffect } from 'react'
import { queryKeys } from '../core/queryKeys'
import { useService, type ServiceClient } from '../core/service'

/** The conversation list of one active number, in the service's order. */
export function conversationsQuery(service: ServiceClient, numberId: number | null) {
  return queryOptions({
    queryKey: queryKeys.conversations(numberId),
    queryFn: async () => (await service.messages.conversations()).conversations,
  })
}

export function useConversations(numberId: number | null, enabled: boolean) {
  return useQuery({ ...conversationsQuery(useService(), numberId), enabled })
}

/** One thread's messages, oldest first as the service returns them. */
export function conversationQuery(service: ServiceClient, remoteNumber: string) {
  return queryOptions({
    queryKey: queryKeys.conversation(remoteNumber),
    queryFn: async () => (await service.messages.conversation(remoteNumber)).messages,
  })
}

export function useConversation(remoteNumber: string) {
  return useQuery(conversationQuery(useService(), remoteNumber))
}

/**
 * Holds the server event stream open (while the Messages screen is shown, or from the frame
 * elsewhere, for the unread counts) and marks stale
 * what each family of events concerns, so that whatever is on screen reloads.
 */
export function useMessageEvents(enabled = true): void {
  const service = useService()
  const queryClient = useQueryClient()
  useEffect(() => {
    if (!enabled) return
    return service.events.subscribe((event) => {
        const type = typeof event?.type === 'string' ? event.type : ''
        if (type.startsWith('sms')) {
          void queryClient.invalidateQueries({ queryKey: queryKeys.conversations() })
          void queryClient.invalidateQueries({ queryKey: queryKeys.conversation() })
        } else if (type.startsWith('contact')) {
          void queryClient.invalidateQueries({ queryKey: queryKeys.contacts() })
        } else if (type.startsWith('voicemail')) {
          void queryClient.invalidateQueries({ queryKey: queryKeys.voicemails() })
        }
      })
  }, [service, queryClient, enabled])
}
