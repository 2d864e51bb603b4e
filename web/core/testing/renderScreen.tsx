import { useState, type ReactNode } from 'react'
import { render } from '@testing-library/react'
import { QueryClient, QueryClientProvider } from '@tanstack/react-query'
import { MemoryRouter, Route, Routes, useLocation } from 'react-router'
import { vi } from 'vitest'
import type { NumberStatus } from '../records'
import { ServiceProvider, type ServiceClient } from '../service'
import { NotifyContext, SessionContext, ShellContext, type SessionContextValue, type ShellContextValue } from '../shell/context'
import { member } from './fixtures'

/** Shows where the router is, so tests can read the path, query and fragment. */
export function LocationProbe() {
  const { pathname, search, hash } = useLocation()
  return <output data-testid="location">{`${pathname}${search}${hash}`}</output>
}

type Refresh = (setMine: (status: NumberStatus) => void) => Promise<void>

// Stands in for the frame: holds the number status and reloads it when a screen asks.
function FrameStandIn({ initial, refresh, children }: { initial: NumberStatus | null; refresh: Refresh; children: ReactNode }) {
  const [mine, setMine] = useState(initial)
  const value: ShellContextValue = { mine, refresh: () => refresh(setMine) }
  return <ShellContext.Provider value={value}>{children}</ShellContext.Provider>
}

export interface ScreenOptions {
  service: ServiceClient
  /** Where the router starts. */
  path?: string
  /** Route patterns the screen answers (`/messages/:phone`), for screens that read the path's parameters; any other path shows nothing. */
  routes?: string[]
  /** The number status the frame holds at first; `refresh` reloads it from `service.numbers.mine` unless `refresh` is given. */
  mine?: NumberStatus | null
  refresh?: () => Promise<void>
  /** Fields of the signed-in session (a member by default). */
  session?: Partial<SessionContextValue>
  /** Wraps the screen inside the providers, e.g. in a voice provider. */
  wrap?: (screen: ReactNode) => ReactNode
}

/**
 * Renders `ui` inside what the app gives a screen: a fresh query cache, the service, the session,
 * a spy for toasts, the frame's number status, and a router at `path` with a location probe
 * (`location()`). A shell part that provides one of these itself (the session, the frame, the
 * toast host) replaces the stand-in for what it renders.
 */
export function renderScreen(ui: ReactNode, options: ScreenOptions) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 10_000, refetchOnWindowFocus: false } } })
  const notify = vi.fn()
  const refresh = vi.fn<Refresh>(
    options.refresh ? async () => options.refresh?.() : async (setMine) => setMine(await options.service.numbers.mine()),
  )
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
  const routes = options.routes
  const wrap = options.wrap ?? ((screen: ReactNode) => screen)
  const tree = (screen: ReactNode) => (
    <QueryClientProvider client={queryClient}>
      <ServiceProvider value={options.service}>
        <SessionContext.Provider value={session}>
          <NotifyContext.Provider value={notify}>
            <FrameStandIn initial={options.mine ?? null} refresh={refresh}>
              {wrap(
                <MemoryRouter initialEntries={[options.path ?? '/']}>
                  {routes ? (
                    <Routes>
                      {routes.map((path) => (
                        <Route key={path} path={path} element={screen} />
                      ))}
                      <Route path="*" element={null} />
                    </Routes>
                  ) : (
                    screen
                  )}
                  <LocationProbe />
                </MemoryRouter>,
              )}
            </FrameStandIn>
          </NotifyContext.Provider>
        </SessionContext.Provider>
      </ServiceProvider>
    </QueryClientProvider>
  )
  const view = render(tree(ui))
  return {
    ...view,
    queryClient,
    notify,
    refresh,
    session,
    location: () => view.getByTestId('location').textContent,
    rerenderWith: (screen: ReactNode) => view.rerender(tree(screen)),
  }
}
