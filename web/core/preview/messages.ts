import { normalizePhoneNumber } from '../phone'
import type { Message } from '../records'
import type { PreviewServiceClient } from '../service'
import { compareInstants, instantOf } from './clock'
import { activeNumber, takeNextId } from './state'
import { fail, messagesOf, usNumber, type PreviewStore } from './store'
import { conversationSummaries } from './summaries'

/** Texting on the active preview number; nothing is delivered anywhere. */
export function previewMessages(store: PreviewStore): PreviewServiceClient['messages'] {
  return {
    conversations: async () => {
      const state = store.load()
      const number = activeNumber(state)
      return { conversations: number ? conversationSummaries(messagesOf(state, number)) : [] }
    },

    conversation: async (remoteNumber) => {
      const remote = normalizePhoneNumber(remoteNumber)
      const state = store.load()
      const number = activeNumber(state)
      const thread = (number ? messagesOf(state, number) : [])
        .filter((message) => message.remote_number === remote)
        .sort((a, b) => compareInstants(instantOf(a.timestamp), instantOf(b.timestamp)))
      const unread = thread.filter((message) => message.direction === 'inbound' && !message.read_at)
      if (unread.length > 0) {
        const readAt = store.stamp()
        for (const message of unread) message.read_at = readAt
        store.save(state, { type: 'sms.read', remote_number: remote })
      }
      return { messages: thread }
    },

    send: async (to, body) => {
      const state = store.load()
      const number = activeNumber(state) ?? fail('Choose a preview number before sending a message.')
      const remote = usNumber(to) ?? fail('Enter a valid US phone number.')
      const id = takeNextId(state)
      const sentAt = store.stamp()
      const message: Message = {
        id,
        number_id: number.id,
        remote_number: remote,
        direction: 'outbound',
        body: String(body ?? '').trim(),
        timestamp: sentAt,
        read_at: sentAt,
        provider: 'preview',
        provider_message_id: `preview-message-${id}`,
        provider_status: 'preview delivered',
      }
      state.messages.push(message)
      store.save(state, { type: 'sms.outbound', message })
      return { message }
    },
  }
}
