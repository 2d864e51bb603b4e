import type { SdkLogger } from './sdk'

// The voice debug log, switched on with ?voice_debug=1. It must never hold a credential:
// whatever the SDK logs goes through renderLogValue first.

export const DEBUG_LOG_LIMIT = 80
const LONG_TEXT = 200
const CUT_TEXT = 180
export const REDACTED = '[redacted credential]'
const STANDARD_RELAY_HOST = 'relay.signalwire.com'

/** Whether the page address asks for the voice debug log. */
export function voiceDebugRequested(search: string = typeof location === 'undefined' ? '' : location.search): boolean {
  return new URLSearchParams(search).get('voice_debug') === '1'
}

function two(value: number): string {
  return String(value).padStart(2, '0')
}

export function debugClock(now: Date = new Date()): string {
  return `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}.${String(now.getMilliseconds()).padStart(3, '0')}`
}

export function debugLine(event: string, detail?: string, now?: Date): string {
  return detail ? `${debugClock(now)} ${event} — ${detail}` : `${debugClock(now)} ${event}`
}

/** Appends a line and keeps only the newest lines. */
export function appendDebugLine(lines: readonly string[], line: string): string[] {
  const next = [...lines, line]
  return next.length > DEBUG_LOG_LIMIT ? next.slice(next.length - DEBUG_LOG_LIMIT) : next
}

// Signed tokens are URL-safe text in dotted parts.
function looksLikeToken(text: string): boolean {
  return /^[A-Za-z0-9._-]+$/.test(text) && text.split('.').length > 2
}

function renderText(text: string): string {
  if (text.length > LONG_TEXT || looksLikeToken(text)) return REDACTED
  return text.slice(0, CUT_TEXT)
}

/** One logged value as the log may keep it. */
export function renderLogValue(value: unknown): string {
  // An error's message can quote what was sent, so it passes the same text rules.
  if (value instanceof Error) return renderText(value.message)
  if (typeof value === 'string') return renderText(value)
  if (typeof value === 'symbol') return value.toString()
  if (value && typeof value === 'object') {
    const record = value as Record<string, unknown>
    return (['type', 'code', 'reason'] as const)
      .filter((field) => record[field] !== undefined && record[field] !== null)
      .map((field) => renderText(String(record[field])))
      .join(' ')
  }
  return ''
}

function decodeBase64Url(part: string): string {
  const base64 = part.replace(/-/g, '+').replace(/_/g, '/')
  const padded = base64.padEnd(Math.ceil(base64.length / 4) * 4, '=')
  const binary = atob(padded)
  return new TextDecoder().decode(Uint8Array.from(binary, (char) => char.charCodeAt(0)))
}

/** The relay host a subscriber token names, for the log only; never the token itself. */
export function relayHostOfToken(token: string): string {
  try {
    const claims: unknown = JSON.parse(decodeBase64Url(token.split('.')[0]))
    const host = claims && typeof claims === 'object' ? (claims as Record<string, unknown>).ch : undefined
    return host === undefined || host === null ? STANDARD_RELAY_HOST : String(host)
  } catch {
    return 'unknown'
  }
}

/** The logger handed to the SDK while the debug log is on. */
export function sdkLoggerAdapter(record: (event: string, detail: string) => void): SdkLogger {
  const level =
    (name: string) =>
    (...args: unknown[]) => {
      const detail = args.map(renderLogValue).filter(Boolean).join(' ')
      record(`sdk:${name}`, detail || 'event')
    }
  return {
    trace: level('trace'),
    debug: level('debug'),
    info: level('info'),
    warn: level('warn'),
    error: level('error'),
    // The SDK's logger type has a fatal level too; it is recorded under its own name.
    fatal: level('fatal'),
    wsTraffic: () => undefined,
  }
}
