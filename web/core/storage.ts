import { useCallback, useRef, useState } from 'react'

// Every key of the client begins with "orv_". Credentials follow the remember-me rule:
// local storage when the member keeps the login, session storage otherwise, never both.

export const TOKEN_KEY = 'orv_token'
export const PREVIEW_ACTIVE_KEY = 'orv_preview_active'
export const RUNTIME_MODE_KEY = 'orv_runtime_mode'

/** The local value when present and not empty, else the session value. Storage errors reach the caller. */
export function readStored(key: string): string | undefined {
  const local = localStorage.getItem(key)
  if (local) return local
  return sessionStorage.getItem(key) ?? undefined
}

export function writeStored(key: string, value: string, persist: boolean): void {
  const [chosen, other] = persist ? [localStorage, sessionStorage] : [sessionStorage, localStorage]
  other.removeItem(key)
  chosen.setItem(key, value)
}

export function clearStored(key: string): void {
  localStorage.removeItem(key)
  sessionStorage.removeItem(key)
}

export const tokenStore = {
  get: (): string | undefined => readStored(TOKEN_KEY),
  set: (token: string, persist: boolean): void => writeStored(TOKEN_KEY, token, persist),
  clear: (): void => clearStored(TOKEN_KEY),
}

export const previewFlag = {
  active: (): boolean => readStored(PREVIEW_ACTIVE_KEY) === 'true',
  set: (persist: boolean): void => writeStored(PREVIEW_ACTIVE_KEY, 'true', persist),
  clear: (): void => clearStored(PREVIEW_ACTIVE_KEY),
}

/** Removes every session key of the client; local storage is left alone. */
export function clearSessionKeys(): void {
  // Collect first: removing while walking would shift the store's key indices.
  const keys: string[] = []
  for (let i = 0; i < sessionStorage.length; i += 1) {
    const key = sessionStorage.key(i)
    if (key?.startsWith('orv_')) keys.push(key)
  }
  for (const key of keys) sessionStorage.removeItem(key)
}

export type DraftUpdate = string | ((latest: string) => string)

function readDraft(key: string, initial: string): string {
  return sessionStorage.getItem(key) ?? initial
}

/**
 * A screen's string value kept in session storage so that it survives a reload of the tab.
 * The setter applies an updater to the latest value set, even one set earlier in the same
 * tick; the empty string removes the key.
 */
export function useSessionDraft(key: string, initial = ''): [string, (update: DraftUpdate) => void] {
  const [state, setState] = useState(() => ({ key, value: readDraft(key, initial) }))
  const latest = useRef(state)
  if (state.key !== key) {
    // Another key (another conversation, say) starts from what that key holds.
    setState({ key, value: readDraft(key, initial) })
  }
  const set = useCallback(
    (update: DraftUpdate) => {
      const base = latest.current.key === key ? latest.current.value : readDraft(key, initial)
      const next = typeof update === 'function' ? update(base) : update
      latest.current = { key, value: next }
      if (next === '') sessionStorage.removeItem(key)
      else sessionStorage.setItem(key, next)
      setState(latest.current)
    },
    [key, initial],
  )
  return [state.key === key ? state.value : readDraft(key, initial), set]
}
