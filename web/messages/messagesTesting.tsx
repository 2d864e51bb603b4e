import { vi } from 'vitest'
import { createPreviewService } from '../core/preview/previewService'
import type { NumberStatus } from '../core/records'
import type { ServiceClient } from '../core/service'
import { renderScreen } from '../core/testing/renderScreen'
import { MessagesScreen } from './MessagesScreen'

// jsdom has no layout: record the end-marker scrolls instead.
export function stubScrollIntoView() {
  const scrolled = vi.fn()
  Element.prototype.scrollIntoView = scrolled
  return scrolled
}

export const messagesRoutes = ['/messages', '/messages/:phone']

/** The Messages screen at `path` against `service`, with its number status from the service. */
export async function renderMessages(service: ServiceClient, path = '/messages', mine?: NumberStatus | null) {
  const status = mine === undefined ? await service.numbers.mine() : mine
  return renderScreen(<MessagesScreen />, { service, mine: status, path, routes: messagesRoutes })
}

/** The fictional data set, fresh for each test (storage is cleared between tests). */
export function previewService() {
  const service = createPreviewService()
  const handlers: Parameters<ServiceClient['events']['subscribe']>[0][] = []
  const subscribe = service.events.subscribe.bind(service.events)
  // Watch who listens, so that tests can see the subscription follow the screen.
  service.events.subscribe = (handler) => {
    handlers.push(handler)
    const stop = subscribe(handler)
    return () => {
      handlers.splice(handlers.indexOf(handler), 1)
      stop()
    }
  }
  return { service, listeners: () => handlers.length }
}
