import { createContext, useContext } from 'react'
import type { NumberStatus, User } from '../records'

/** Who is signed in, restored once when the page starts. */
export interface SessionContextValue {
  user: User | null
  /** True until the start-up session check has finished. */
  loading: boolean
  /** The runtime mode is preview and a user is set. */
  isPreview: boolean
  publicPreviewEnabled: boolean
  login(username: string, password: string, persist?: boolean): Promise<void>
  enterPreview(options: { persist: boolean }): Promise<void>
  resetPreview(): Promise<void>
  logout(): Promise<void>
}

/** Handed to every screen inside the frame. */
export interface ShellContextValue {
  /** The member's number status; null while it loads or when it failed. */
  mine: NumberStatus | null
  /** Reloads the number status; resolves when done. */
  refresh(): Promise<void>
}

export type Notify = (title: string, description?: string) => void

export const SessionContext = createContext<SessionContextValue | null>(null)
export const ShellContext = createContext<ShellContextValue | null>(null)
export const NotifyContext = createContext<Notify | null>(null)

export function useSession(): SessionContextValue {
  const value = useContext(SessionContext)
  if (!value) throw new Error('useSession must be used inside the session provider')
  return value
}

export function useShell(): ShellContextValue {
  const value = useContext(ShellContext)
  if (!value) throw new Error('useShell must be used inside the frame')
  return value
}

/** `notify(title, description)`: shows a toast, replacing the one on screen. */
export function useNotify(): Notify {
  const value = useContext(NotifyContext)
  if (!value) throw new Error('useNotify must be used inside the toast host')
  return value
}
