import { beforeAll, describe, expect, it, vi } from 'vitest'
import { screen, waitFor } from '@testing-library/react'
import { useLocation } from 'react-router'
import { AppRoutes, preloadScreens } from './AppRoutes'
import { ShellProviders } from './AppShell'
import { fakeService } from '../core/testing/fakeService'
import { frameReads, member, numberStatus, operator } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'
import type { User } from '../core/records'

// The shell's screens start from a member without a number.
const noNumber = numberStatus({ number: null })

vi.mock('../account/ContactsScreen', async () => ({ ContactsScreen: (await import('./testing/screenStubs')).stubScreen('Contacts') }))
vi.mock('../account/SettingsScreen', async () => ({ SettingsScreen: (await import('./testing/screenStubs')).stubScreen('Settings') }))
vi.mock('../messages/MessagesScreen', async () => ({ MessagesScreen: (await import('./testing/screenStubs')).stubScreen('Messages') }))
vi.mock('../voice/DialerScreen', async () => ({ DialerScreen: (await import('./testing/screenStubs')).stubScreen('Call') }))
vi.mock('../voice/VoicemailScreen', async () => ({ VoicemailScreen: (await import('./testing/screenStubs')).stubScreen('Voicemail') }))
vi.mock('../operator/OperatorConsole', async () => ({ OperatorConsole: (await import('./testing/screenStubs')).stubScreen('Admin') }))

function signedIn(user: User | null, mode: 'api' | 'preview' = 'api') {
  if (mode === 'api') localStorage.setItem('orv_token', 'tok-1')
  else localStorage.setItem('orv_preview_active', 'true')
  return fakeService(mode, {
    ...frameReads,
    auth: { session: vi.fn(async () => ({ user })) },
    numbers: { mine: vi.fn(async () => noNumber) },
  })
}

const seen: string[] = []
function History() {
  const { pathname, search, hash } = useLocation()
  seen.push(`${pathname}${search}${hash}`)
  return null
}

function open(service: ReturnType<typeof fakeService>, url: string) {
  seen.length = 0
  return renderScreen(
    <ShellProviders>
      <AppRoutes />
      <History />
    </ShellProviders>,
    { service, path: url },
  )
}

const location = () => screen.getByTestId('location').textContent

// The screens other than contacts are chunks of their own; loading them up front keeps the
// first test that opens one from spending its wait on the module load.
beforeAll(() => preloadScreens())

describe('route guards', () => {
  it.each([
    ['/contacts', 'member', '/contacts', 'Contacts'],
    ['/admin', 'member', '/contacts', 'Contacts'],
    ['/admin', 'operator', '/admin', 'Admin'],
    ['/register', 'member', '/contacts', 'Contacts'],
    ['/number', 'member', '/settings#number', 'Settings'],
    ['/call', 'member', '/dialer', 'Call'],
    ['/call/+13125550142', 'member', '/call/+13125550142', 'Call'],
    ['/messages/%2B13125550142', 'member', '/messages/%2B13125550142', 'Messages'],
    ['/nowhere', 'member', '/contacts', 'Contacts'],
  ])('signed in, %s as %s lands on %s', async (url, who, landing, heading) => {
    const user = who === 'operator' ? operator : member
    open(signedIn(user), url)
    expect(await screen.findByRole('heading', { level: 1, name: heading })).toBeInTheDocument()
    expect(location()).toBe(landing)
    expect(screen.queryByTitle('Admin') !== null).toBe(user.is_admin)
  })

  it.each(['/contacts', '/register', '/admin', '/settings'])('signed out, %s goes to the sign-in screen without asking the service', async (url) => {
    const service = fakeService('api', { auth: { session: vi.fn() } })
    open(service, url)
    expect(await screen.findByRole('heading', { name: 'Log in to your number' })).toBeInTheDocument()
    expect(location()).toBe('/')
    expect(service.auth.session).not.toHaveBeenCalled()
  })

  it('shows the loading screen while the session check runs', async () => {
    localStorage.setItem('orv_token', 'tok-1')
    let finish: (value: { user: User }) => void = () => undefined
    const service = fakeService('api', {
      ...frameReads,
      auth: { session: () => new Promise((resolve) => (finish = resolve)) },
      numbers: { mine: async () => noNumber },
    })
    open(service, '/contacts')
    expect(screen.getByText('Opening Orvane')).toBeInTheDocument()
    finish({ user: member })
    expect(await screen.findByRole('heading', { name: 'Contacts' })).toBeInTheDocument()
  })

  it('opens the first screen in the first render when the session is known without asking', () => {
    localStorage.setItem('orv_preview_active', 'true')
    const service = fakeService('preview', {
      ...frameReads,
      auth: { session: vi.fn(), knownSession: () => ({ user: member }) },
      numbers: { mine: async () => noNumber },
    })
    open(service, '/contacts')
    expect(screen.queryByText('Opening Orvane')).not.toBeInTheDocument()
    expect(screen.getByRole('navigation', { name: 'Primary' })).toBeInTheDocument()
    expect(screen.getByRole('heading', { level: 1, name: 'Contacts' })).toBeInTheDocument()
    expect(service.auth.session).not.toHaveBeenCalled()
  })

  it('drops a token the service refuses from both stores and signs out', async () => {
    localStorage.setItem('orv_token', 'old')
    sessionStorage.setItem('orv_token', 'older')
    localStorage.setItem('orv_preview_active', 'true')
    const service = fakeService('api', { auth: { session: async () => Promise.reject(new Error('Not authenticated')) } })
    open(service, '/contacts')
    expect(await screen.findByRole('heading', { name: 'Log in to your number' })).toBeInTheDocument()
    expect(location()).toBe('/')
    for (const store of [localStorage, sessionStorage]) {
      expect(store.getItem('orv_token')).toBeNull()
      expect(store.getItem('orv_preview_active')).toBeNull()
    }
  })

  it('shows the admin switch to operators only, labelled by where it leads', async () => {
    open(signedIn(operator), '/admin')
    expect(await screen.findByRole('link', { name: 'Return to app' })).toHaveAttribute('href', '/contacts')
    expect(screen.queryByRole('navigation', { name: 'Primary' })).not.toBeInTheDocument()
  })
})

describe('preview marker', () => {
  it('adds mode=preview to a framed URL and keeps its fragment and other parameters', async () => {
    open(signedIn(member, 'preview'), '/settings?tab=a#number')
    await waitFor(() => expect(location()).toBe('/settings?tab=a&mode=preview#number'))
  })

  it('redirects /number before marking, so the marker lands on the settings URL only', async () => {
    open(signedIn(member, 'preview'), '/number')
    await waitFor(() => expect(location()).toBe('/settings?mode=preview#number'))
    expect(seen).not.toContain('/number?mode=preview')
  })

  it.each([
    ['/call', '/dialer?mode=preview', 'Call'],
    ['/admin', '/contacts?mode=preview', 'Contacts'],
  ])('lets %s redirect, then marks where it lands', async (url, landing, heading) => {
    open(signedIn(member, 'preview'), url)
    expect(await screen.findByRole('heading', { level: 1, name: heading })).toBeInTheDocument()
    await waitFor(() => expect(location()).toBe(landing))
  })

  it('leaves URLs alone outside the preview', async () => {
    open(signedIn(member), '/settings#number')
    expect(await screen.findByRole('heading', { name: 'Settings' })).toBeInTheDocument()
    expect(location()).toBe('/settings#number')
  })
})
