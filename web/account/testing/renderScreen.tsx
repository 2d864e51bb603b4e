import { useState, type ReactElement, type ReactNode } from 'react'
import { render } from '@testing-library/react'
import { QueryClient, QueryClientProvider } from '@tanstack/react-query'
import { MemoryRouter, Route, Routes, useLocation } from 'react-router'
import { vi } from 'vitest'
import { ServiceProvider, type ServiceClient } from '../../core/service'
import {
  NotifyContext,
  SessionContext,
  ShellContext,
  type SessionContextValue,
  type ShellContextValue,
} from '../../core/shell/context'
import type { NumberStatus } from '../../core/records'
import { member } from './fakeService'

export interface ScreenOptions {
  service: ServiceClient
  /** The number status the frame starts with; `refresh` reloads it from `service.numbers.mine`. */
  mine?: NumberStatus | null
  session?: Partial<SessionContextValue>
  path?: string
}

function Location() {
  const location = useLocation()
  return <output data-testid="location">{location.pathname + location.hash}</output>
}

// Stands in for the frame: holds the number status and reloads it the way the shell does.
function Frame({ initial, refresh, children }: { initial: NumberStatus | null; refresh: Refresh; children: ReactNode }) {
  const [mine, setMine] = useState(initial)
  const value: ShellContextValue = { mine, refresh: () => refresh(setMine) }
  return <ShellContext.Provider value={value}>{children}</ShellContext.Provider>
}

type Refresh = (setMine: (status: NumberStatus) => void) => Promise<void>

/** Renders a screen inside the providers the shell gives it, with spies for the context operations. */
export function renderScreen(screen: ReactElement, options: ScreenOptions) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 10000 } } })
  const notify = vi.fn()
  const refresh = vi.fn<Refresh>(async (setMine) => setMine(await options.service.numbers.mine()))
  const session: SessionContextValue = {
    user: member,
    loading: false,
    isPreview: options.service.mode === 'preview',
    publicPreviewEnabled: options.service.publicPreviewEnabled,
    login: vi.fn(async () => {}),
    enterPreview: vi.fn(async () => {}),
    resetPreview: vi.fn(async () => {}),
    logout: vi.fn(async () => {}),
    ...options.session,
  }
  const wrap = (children: ReactNode) => (
    <QueryClientProvider client={queryClient}>
      <ServiceProvider value={options.service}>
        <SessionContext.Provider value={session}>
          <NotifyContext.Provider value={notify}>
            <Frame initial={options.mine ?? null} refresh={refresh}>
              <MemoryRouter initialEntries={[options.path ?? '/settings']}>
                <Routes>
                  <Route path="*" element={children} />
                </Routes>
                <Location />
              </MemoryRouter>
            </Frame>
          </NotifyContext.Provider>
        </SessionContext.Provider>
      </ServiceProvider>
    </QueryClientProvider>
  )
  return { ...render(wrap(screen)), queryClient, notify, refresh, session }
}
