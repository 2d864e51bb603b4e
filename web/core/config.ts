// Build settings, fixed when the client is built (Vite env variables).
const env = import.meta.env

function trimSlash(origin: string): string {
  return origin.replace(/\/+$/, '')
}

/** The service's REST origin; every request goes to this origin plus the operation's path. */
export const API_ORIGIN: string = trimSlash(env.VITE_API_ORIGIN ?? 'https://api.orvane.example')

/** The runtime mode a page starts in when nothing else decides ("api" in releases). */
export const DEFAULT_RUNTIME_MODE: string = env.VITE_DEFAULT_RUNTIME_MODE ?? 'api'

/** Whether the sign-in screen offers the preview in API mode (off in releases). */
export const PUBLIC_PREVIEW_ENABLED: boolean = (env.VITE_PUBLIC_PREVIEW ?? 'false') === 'true'
