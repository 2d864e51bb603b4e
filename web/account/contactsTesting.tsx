import type { ReactElement, ReactNode } from 'react'
import { render } from '@testing-library/react'
import { QueryClient, QueryClientProvider } from '@tanstack/react-query'
import { MemoryRouter, Route, Routes, useLocation } from 'react-router'
import { vi } from 'vitest'
import type { Contact, NumberStatus, ServerEvent } from '../core/records'
import { ServiceProvider, type ServiceClient } from '../core/service'
import { NotifyContext, ShellContext } from '../core/shell/context'

// Test helpers for the contacts and messaging screens: a scripted service and the
// providers the shell wraps every screen in.

type Operations = Record<string, (...args: never[]) => unknown>
type Overrides = { [group: string]: Operations }

/** A service whose operations fail loudly unless the test supplies them; events can be pushed with `emit`. */
export function scriptedService(mode: 'api' | 'preview', overrides: Overrides = {}) {
  const handlers = new Set<(event: ServerEvent) => void>()
  const groups = ['auth', 'numbers', 'contacts', 'messages', 'voice', 'voicemails', 'admin', 'preview']
  const service: Record<string, unknown> = { mode, publicPreviewEnabled: mode === 'preview' }
  for (const group of groups) {
    service[group] = new Proxy(
      { ...overrides[group] },
      {
        get: (target, name: string) =>
          target[name] ??
          (async () => {
            throw new Error(`${group}.${name} was not expected here`)
          }),
      },
    )
  }
  service.events = {
    subscribe: vi.fn((handler: (event: ServerEvent) => void) => {
      handlers.add(handler)
      return () => handlers.delete(handler)
    }),
  }
  return {
    service: service as unknown as ServiceClient,
    emit: (event: ServerEvent) => handlers.forEach((handler) => handler(event)),
    subscribers: () => handlers.size,
  }
}

export function contact(id: number, name: string, phone_number: string): Contact {
  return { id, name, phone_number, created_at: '2025-03-01T10:00:00Z' }
}

/** A number status with an active number and telephony as given. */
export function numberStatus(available = true, message = ''): NumberStatus {
  return {
    number: {
      id: 1,
      phone_number: '+13125550100',
      provider: 'carrier',
      provider_number_id: 'pn-1',
      provider_status: 'ready',
      status: 'active',
      leased_at: '2025-03-01T10:00:00Z',
      released_at: null,
    },
    number_operation: null,
    text_usage: { allowed: true, used: 0, limit: 5, remaining: 5 },
    call_usage: { allowed: true, minutes_used: 0, minutes_limit: 30, minutes_remaining: 30 },
    cooldown: { allowed: true, cooldown_seconds: 0, preview_bypass: false },
    config: {},
    telephony: { available, mode: 'live', simulated: false, message },
  }
}

function Location() {
  const location = useLocation()
  return <output data-testid="location">{location.pathname}</output>
}

export interface ShellOptions {
  service: ServiceClient
  mine?: NumberStatus | null
  path: string
  /** Route patterns the screen answers, e.g. /messages/:phone; every other path shows nothing. */
  routes?: string[]
}

/** Renders a screen inside the cache, service, toast and frame providers, at `path`. */
export function renderInShell(screen: ReactElement, options: ShellOptions) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 10000, refetchOnWindowFocus: false } } })
  const notify = vi.fn()
  const routes = options.routes ?? [options.path]
  const tree = (children: ReactNode) => (
    <QueryClientProvider client={queryClient}>
      <ServiceProvider value={options.service}>
        <NotifyContext.Provider value={notify}>
          <ShellContext.Provider value={{ mine: options.mine ?? null, refresh: async () => {} }}>
            <MemoryRouter initialEntries={[options.path]}>
              <Routes>
                {routes.map((path) => (
                  <Route key={path} path={path} element={children} />
                ))}
                <Route path="*" element={null} />
              </Routes>
              <Location />
            </MemoryRouter>
          </ShellContext.Provider>
        </NotifyContext.Provider>
      </ServiceProvider>
    </QueryClientProvider>
  )
  const view = render(tree(screen))
  return { ...view, queryClient, notify, location: () => view.getByTestId('location').textContent }
}
