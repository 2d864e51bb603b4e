import { isInsideHost } from '../core/host/detect'

export const COMPANION_DISMISSED_KEY = 'orv_desktop_companion_suggestion_dismissed_v1'
export const COMPANION_DELAY_MS = 900

const PHONE_AGENTS = ['Android', 'iPhone', 'iPad', 'iPod']

/** Only desktop browsers with a precise pointer are offered the companion, and only until they dismiss it. */
export function shouldOfferCompanion(): boolean {
  if (isInsideHost()) return false
  if (PHONE_AGENTS.some((agent) => navigator.userAgent.includes(agent))) return false
  if (typeof window.matchMedia !== 'function' || !window.matchMedia('(pointer: fine)').matches) return false
  return localStorage.getItem(COMPANION_DISMISSED_KEY) === null
}

export function dismissCompanion(): void {
  localStorage.setItem(COMPANION_DISMISSED_KEY, '1')
}
