import { RUNTIME_MODE_KEY, TOKEN_KEY, PREVIEW_ACTIVE_KEY } from './storage'

export type RuntimeMode = 'api' | 'preview'

export interface RuntimeModeInput {
  /** The page's URL (path and query are read). */
  url: URL
  /** The default runtime mode of the build. */
  defaultMode: string
}

/**
 * Decides once per page load whether the client runs against the service or on
 * fictional preview data. Writes a `mode` query value of "preview" or "app" to the
 * session so that later loads of the tab keep it.
 */
export function decideRuntimeMode({ url, defaultMode }: RuntimeModeInput): RuntimeMode {
  const query = url.searchParams.get('mode')
  if (query === 'preview' || query === 'app') sessionStorage.setItem(RUNTIME_MODE_KEY, query)

  const storedMode = sessionStorage.getItem(RUNTIME_MODE_KEY)
  // Only what the browser remembers across restarts counts here, not this tab's session.
  const tokenRemembered = Boolean(localStorage.getItem(TOKEN_KEY))
  const previewRemembered = localStorage.getItem(PREVIEW_ACTIVE_KEY) === 'true'

  const preview =
    defaultMode.toLowerCase() === 'preview' ||
    query === 'preview' ||
    (query !== 'app' && storedMode === 'preview') ||
    url.pathname === '/preview' ||
    (query !== 'app' && !tokenRemembered && previewRemembered)
  return preview ? 'preview' : 'api'
}
