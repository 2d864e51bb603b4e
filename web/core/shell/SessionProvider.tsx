import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react'
import type { User } from '../records'
import { useService, type ServiceClient } from '../service'
import { previewFlag, tokenStore } from '../storage'
import { SessionContext, type SessionContextValue } from './context'

interface SessionState {
  /** The client the state belongs to; another client starts a new restore. */
  service: ServiceClient
  user: User | null
  loading: boolean
}

function hasCredential(service: ServiceClient): boolean {
  return service.mode === 'preview' ? previewFlag.active() : Boolean(tokenStore.get())
}

function startState(service: ServiceClient): SessionState {
  // Without a credential there is nothing to ask the service, so the check is already over.
  if (!hasCredential(service)) return { service, user: null, loading: false }
  // A session known at once opens the first screen in the first render.
  const known = service.auth.knownSession?.()
  return known ? { service, user: known.user ?? null, loading: false } : { service, user: null, loading: true }
}

export function SessionProvider({ children }: { children: ReactNode }) {
  const service = useService()
  const [state, setState] = useState(() => startState(service))
  if (state.service !== service) setState(startState(service))

  const checking = state.service === service && state.loading
  useEffect(() => {
    if (!checking) return
    let current = true
    const settle = (user: User | null) => {
      if (current) setState({ service, user, loading: false })
    }
    service.auth.session().then(
      (result) => settle(result.user ?? null),
      () => {
        // Whatever went wrong, a credential that cannot be confirmed is dropped.
        tokenStore.clear()
        previewFlag.clear()
        settle(null)
      },
    )
    return () => {
      current = false
    }
  }, [service, checking])

  const setUser = useCallback((user: User | null) => setState((s) => ({ ...s, user })), [])

  const login = useCallback(
    async (username: string, password: string, persist = true) => {
      const result = await service.auth.login(username, password)
      if (result.token) tokenStore.set(result.token, persist)
      setUser(result.user)
    },
    [service, setUser],
  )
  const enterPreview = useCallback(
    async ({ persist }: { persist: boolean }) => setUser((await service.auth.enterPreview({ persist })).user),
    [service, setUser],
  )
  const resetPreview = useCallback(async () => setUser((await service.preview.reset()).user), [service, setUser])
  const logout = useCallback(async () => {
    await service.auth.logout()
    setUser(null)
  }, [service, setUser])

  const { user, loading } = state
  const value = useMemo<SessionContextValue>(
    () => ({
      user,
      loading,
      isPreview: service.mode === 'preview' && user !== null,
      publicPreviewEnabled: service.publicPreviewEnabled,
      login,
      enterPreview,
      resetPreview,
      logout,
    }),
    [user, loading, service, login, enterPreview, resetPreview, logout],
  )
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>
}
