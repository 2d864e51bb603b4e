import { normalizePhoneNumber } from '../phone'
import type { PhoneNumber, ServerEvent } from '../records'
import type { Clock } from './clock'
import { buildExtras } from './seed'
import { loadState, writeState } from './state'
import type { PreviewExtras, PreviewState } from './types'

type Handler = (event: ServerEvent) => void

/** What every group of preview operations works through: the stored data set, its clock and its events. */
export interface PreviewStore {
  now: Clock
  /** The current time as a stored timestamp. */
  stamp(): string
  extras: PreviewExtras
  /** The stored data set, read afresh, so that changes made in another tab are seen. */
  load(): PreviewState
  /** Writes the whole data set, then tells every handler of this page, in the order they came. */
  save(state: PreviewState, event: ServerEvent): void
  subscribe(handler: Handler): () => void
}

export function createPreviewStore(now: Clock): PreviewStore {
  const extras = buildExtras(now())
  const handlers = new Set<Handler>()
  return {
    now,
    stamp: () => now().toISOString(),
    extras,
    load: () => loadState(extras, now()),
    save(state, event) {
      writeState(state)
      // A copy, so that a handler that unsubscribes while being called does not upset the walk.
      for (const handler of [...handlers]) {
        try {
          handler(event)
        } catch (error) {
          // The change is saved already: a failing listener must neither turn it into a
          // failure for the caller nor keep the event from the listeners after it.
          setTimeout(() => {
            throw error
          })
        }
      }
    },
    subscribe(handler) {
      handlers.add(handler)
      return () => {
        handlers.delete(handler)
      }
    },
  }
}

export function messagesOf(state: PreviewState, number: PhoneNumber) {
  return state.messages.filter((message) => message.number_id === number.id)
}

export function fail(message: string): never {
  throw new Error(message)
}

// What the preview accepts as a US number: "+1" and ten digits once normalised.
export function usNumber(value: unknown): string | undefined {
  const normalized = normalizePhoneNumber(value)
  return normalized.startsWith('+1') && normalized.length === 12 ? normalized : undefined
}
