import { API_ORIGIN } from '../config'
import { tokenStore } from '../storage'
import { transport } from './transport'

/** The error of every failed request; `message` is the text the screens show. */
export class ApiError extends Error {
  readonly detail: unknown
  readonly status: number

  constructor(message: string, detail: unknown, status: number) {
    super(message)
    this.name = 'ApiError'
    this.detail = detail
    this.status = status
  }
}

export interface RequestOptions {
  method?: string
  /** A JSON text. */
  body?: string
  headers?: Record<string, string>
  signal?: AbortSignal
}

export function isSuccess(status: number): boolean {
  return status >= 200 && status < 300
}

/**
 * Lets go of a body the caller will not read. Inside the desktop host an unread body stays open
 * in the host until it is cancelled, so every answer is either read or passed here.
 */
export function discardBody(response: Response): void {
  if (response.body && !response.bodyUsed) void response.body.cancel().catch(() => {})
}

export function bearer(token: string): string {
  return `Bearer ${token}`
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function errorMessage(detail: unknown): string {
  if (typeof detail === 'string') return detail
  if (isRecord(detail) && typeof detail.error === 'string') return detail.error
  return 'Request failed'
}

/** Sends one API request and resolves with its parsed JSON body (an empty body reads as {}). */
export async function request<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
  const token = tokenStore.get()
  const headers = new Headers({ 'Content-Type': 'application/json' })
  for (const [name, value] of Object.entries(options.headers ?? {})) headers.set(name, value)
  if (token) headers.set('Authorization', bearer(token))

  const response = await transport(`${API_ORIGIN}${path}`, { ...options, method: options.method ?? 'GET', headers })
  const text = await response.text()
  // A body that is not JSON fails with the parser's own error, whatever the status.
  const body: unknown = text === '' ? {} : JSON.parse(text)
  if (!isSuccess(response.status)) {
    const detail = isRecord(body) ? body.detail : undefined
    throw new ApiError(errorMessage(detail), detail, response.status)
  }
  return body as T
}
