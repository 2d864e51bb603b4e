import type { ReactNode } from 'react'
import { render } from '@testing-library/react'
import { QueryClient, QueryClientProvider } from '@tanstack/react-query'
import { MemoryRouter, useLocation } from 'react-router'
import { vi } from 'vitest'
import type { CallRecord, Contact, NumberStatus, User, Voicemail } from '../../core/records'
import { ServiceProvider, type ServiceClient } from '../../core/service'
import { NotifyContext, SessionContext, ShellContext, type SessionContextValue } from '../../core/shell/context'
import { VoiceProvider } from '../VoiceProvider'
import type { VoiceEngine } from '../voiceState'

export const MEMBER: User = { id: 1, username: 'river', is_admin: false, created_at: '2025-01-01T00:00:00Z' }

export function numberStatus(overrides: { available?: boolean; allowed?: boolean; number?: null; message?: string } = {}): NumberStatus {
  return {
    number:
      overrides.number === null
        ? null
        : {
            id: 5,
            phone_number: '+13125550142',
            provider: 'carrier',
            provider_number_id: 'pn-5',
            provider_status: 'ready',
            status: 'active',
            leased_at: '2025-01-01T00:00:00Z',
            released_at: null,
          },
    number_operation: null,
    text_usage: { allowed: true, used: 0, limit: 50, remaining: 50 },
    call_usage: { allowed: overrides.allowed ?? true, minutes_used: 1, minutes_limit: 60, minutes_remaining: 59 },
    cooldown: { allowed: true, cooldown_seconds: 0, preview_bypass: false },
    config: {},
    telephony: { available: overrides.available ?? true, mode: 'live', simulated: false, message: overrides.message ?? '' },
  }
}

/** The parts of a service the voice screens use, each a spy the test can script. */
export function fakeVoiceService(data: { contacts?: Contact[]; calls?: CallRecord[]; voicemails?: Voicemail[] } = {}) {
  const service = {
    mode: 'api' as const,
    publicPreviewEnabled: false,
    contacts: { list: vi.fn(async () => ({ contacts: data.contacts ?? [] })), create: vi.fn() },
    voice: {
      token: vi.fn(),
      start: vi.fn(),
      status: vi.fn(),
      declineIncoming: vi.fn(),
      incomingStatus: vi.fn(),
      history: vi.fn(async () => ({ calls: data.calls ?? [] })),
      hangup: vi.fn(async () => ({ ok: true })),
    },
    voicemails: {
      list: vi.fn(async () => ({ voicemails: data.voicemails ?? [], unread: 0 })),
      markRead: vi.fn(async () => ({ ok: true })),
      remove: vi.fn(async () => ({ ok: true })),
      audio: vi.fn(async (id: number) => `blob:voicemail-${id}`),
    },
  }
  return service
}

export type FakeVoiceService = ReturnType<typeof fakeVoiceService>

function LocationProbe() {
  const { pathname, search, hash } = useLocation()
  return <output data-testid="location">{`${pathname}${search}${hash}`}</output>
}

interface RenderOptions {
  service: FakeVoiceService
  engine: VoiceEngine
  url?: string
  mine?: NumberStatus | null
  refresh?: () => Promise<void>
  user?: User | null
}

/** A screen inside the contexts the shell gives it, with the given engine behind useVoice. */
export function renderVoice(ui: ReactNode, options: RenderOptions) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 10_000, refetchOnWindowFocus: false } } })
  const session = { user: options.user === undefined ? MEMBER : options.user, loading: false, isPreview: false, publicPreviewEnabled: false } as SessionContextValue
  const shell = { mine: options.mine === undefined ? numberStatus() : options.mine, refresh: options.refresh ?? vi.fn(async () => undefined) }
  const tree = (node: ReactNode) => (
    <QueryClientProvider client={queryClient}>
      <ServiceProvider value={options.service as unknown as ServiceClient}>
        <SessionContext.Provider value={session}>
          <VoiceProvider createEngine={() => options.engine}>
            <NotifyContext.Provider value={vi.fn()}>
              <ShellContext.Provider value={shell}>
                <MemoryRouter initialEntries={[options.url ?? '/dialer']}>
                  {node}
                  <LocationProbe />
                </MemoryRouter>
              </ShellContext.Provider>
            </NotifyContext.Provider>
          </VoiceProvider>
        </SessionContext.Provider>
      </ServiceProvider>
    </QueryClientProvider>
  )
  const result = render(tree(ui))
  return { ...result, queryClient, shell, rerenderWith: (node: ReactNode) => result.rerender(tree(node)) }
}
