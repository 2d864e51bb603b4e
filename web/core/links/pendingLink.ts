import type { PhoneLink } from './phoneLink'

// A link opened in a browser before sign-in waits here for the signed-in screens. Session
// storage, so it stays with the tab that opened it and goes with the other session keys.
export const PENDING_LINK_KEY = 'orv_pending_link_v1'

export function keepPendingLink(link: PhoneLink): void {
  sessionStorage.setItem(PENDING_LINK_KEY, JSON.stringify(link))
}

/** The waiting link, removed as it is read; a damaged record counts as none. */
export function takePendingLink(): unknown {
  const stored = sessionStorage.getItem(PENDING_LINK_KEY)
  if (stored === null) return null
  sessionStorage.removeItem(PENDING_LINK_KEY)
  try {
    return JSON.parse(stored) as unknown
  } catch {
    return null
  }
}

/**
 * The `uri` of the link route's query. Read by hand rather than through URLSearchParams, which
 * would turn a "+" that the browser left unescaped into a space and lose a global number.
 */
export function linkQueryValue(search: string): string | null {
  for (const field of search.replace(/^\?/, '').split('&')) {
    if (!field.startsWith('uri=')) continue
    try {
      return decodeURIComponent(field.slice(4))
    } catch {
      return null
    }
  }
  return null
}
