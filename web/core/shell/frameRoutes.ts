// What the frame derives from the current path: column width, scroll locks, style marks.

const under = (pathname: string, base: string) => pathname === base || pathname.startsWith(`${base}/`)
const begins = (pathname: string, prefix: string) => pathname.startsWith(prefix)

/** Screens that scroll their own lists, so the page itself must not scroll. */
export function isLayoutLocked(pathname: string): boolean {
  return pathname === '/contacts' || ['/messages', '/dialer', '/call', '/voicemail'].some((p) => begins(pathname, p))
}

/**
 * Locked screens without a list of their own (the dialer, voicemail): the frame below the
 * header scrolls instead, so that on a short window every key and button can still be reached.
 */
export function scrollsInFrame(pathname: string): boolean {
  return ['/dialer', '/call', '/voicemail'].some((p) => begins(pathname, p))
}

/** Screens whose lists start at the top on every change of path. */
export function scrollsToTopOnPathChange(pathname: string): boolean {
  return pathname === '/contacts' || begins(pathname, '/messages')
}

export function isWideRoute(pathname: string): boolean {
  return begins(pathname, '/admin') || begins(pathname, '/messages')
}

export function isAdminRoute(pathname: string): boolean {
  return begins(pathname, '/admin')
}

export function isThreadRoute(pathname: string): boolean {
  return /^\/messages\/[^/]+/.test(pathname)
}

export type FrameMarks = Partial<Record<'data-contacts' | 'data-dialer' | 'data-messages' | 'data-message-thread' | 'data-chat-keyboard', 'true'>>

export function frameMarks(pathname: string, composerActive: boolean): FrameMarks {
  const marks: FrameMarks = {}
  const thread = isThreadRoute(pathname)
  if (pathname === '/contacts') marks['data-contacts'] = 'true'
  if (begins(pathname, '/dialer') || begins(pathname, '/call')) marks['data-dialer'] = 'true'
  if (begins(pathname, '/messages')) marks['data-messages'] = 'true'
  if (thread) marks['data-message-thread'] = 'true'
  if (thread && composerActive) marks['data-chat-keyboard'] = 'true'
  return marks
}

/** Whether a bottom navigation entry is highlighted on this path. */
export function isNavEntryActive(to: string, pathname: string): boolean {
  return under(pathname, to) || (to === '/dialer' && begins(pathname, '/call'))
}

/**
 * The query that keeps a preview tab in the preview across reloads, or null when the
 * current one already does (or the path is about to redirect elsewhere).
 */
export function previewMarkerSearch(pathname: string, search: string): string | null {
  if (pathname === '/number') return null
  const params = new URLSearchParams(search)
  if (params.get('mode') === 'preview') return null
  params.set('mode', 'preview')
  return `?${params.toString()}`
}
