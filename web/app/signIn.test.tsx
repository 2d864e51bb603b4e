import { describe, expect, it, vi } from 'vitest'
import { screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { AppRoutes } from './AppRoutes'
import { SessionProvider } from '../core/shell/SessionProvider'
import { fakeService } from '../core/testing/fakeService'
import { frameReads, member, numberStatus } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'

// The shell's screens start from a member without a number.
const noNumber = numberStatus({ number: null })

vi.mock('../account/ContactsScreen', async () => ({ ContactsScreen: (await import('./testing/screenStubs')).stubScreen('Contacts') }))

function openSignIn(login = vi.fn(async () => ({ token: 'tok-9', user: member }))) {
  const service = fakeService('api', { ...frameReads, auth: { login }, numbers: { mine: async () => noNumber } })
  renderScreen(<SessionProvider><AppRoutes /></SessionProvider>, { service, path: '/' })
  return login
}

async function fill({ username = 'river', password = 'correct horse', acknowledge = true, keep = true } = {}) {
  if (username) await userEvent.type(screen.getByLabelText('Username'), username)
  if (password) await userEvent.type(screen.getByLabelText('Password'), password)
  if (acknowledge) await userEvent.click(screen.getByRole('checkbox', { name: 'Usage acknowledgment' }))
  if (!keep) await userEvent.click(screen.getByRole('checkbox', { name: 'Keep me logged in' }))
}

const submit = () => screen.getByRole('button', { name: 'Log in' })

describe('sign-in screen', () => {
  it.each([
    [{ acknowledge: false }],
    [{ username: '' }],
    [{ password: '' }],
  ])('keeps the button disabled with %o', async (fields) => {
    openSignIn()
    await fill(fields)
    expect(submit()).toBeDisabled()
  })

  it('shows the service refusal unchanged and stays on the screen', async () => {
    openSignIn(vi.fn(async () => Promise.reject(new Error('Invalid username or password'))))
    await fill()
    await userEvent.click(submit())
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid username or password')
    expect(screen.getByTestId('location').textContent).toBe('/')
  })

  it.each([
    [true, localStorage, sessionStorage],
    [false, sessionStorage, localStorage],
  ])('keep me logged in %s stores the token in that store only and opens contacts', async (keep, chosen, other) => {
    const login = openSignIn()
    other.setItem('orv_token', 'stale')
    await fill({ keep })
    await userEvent.click(submit())
    expect(await screen.findByRole('heading', { name: 'Contacts' })).toBeInTheDocument()
    expect(login).toHaveBeenCalledWith('river', 'correct horse')
    expect(chosen.getItem('orv_token')).toBe('tok-9')
    expect(other.getItem('orv_token')).toBeNull()
    expect(screen.getByTestId('location').textContent).toBe('/contacts')
  })

  it('offers the preview as a page load, and the in-page preview only when the switch is on', () => {
    openSignIn()
    expect(screen.getByRole('link', { name: 'Find it here.' })).toHaveAttribute('href', '/?mode=preview')
    expect(screen.queryByRole('link', { name: 'Preview the app' })).not.toBeInTheDocument()
  })
})

describe('preview entry screen', () => {
  it('is gated by the acknowledgment and opens contacts', async () => {
    const enterPreview = vi.fn(async () => ({ user: member }))
    const service = fakeService('preview', { ...frameReads, auth: { enterPreview }, numbers: { mine: async () => noNumber } })
    renderScreen(<SessionProvider><AppRoutes /></SessionProvider>, { service, path: '/?mode=preview' })
    const open = screen.getByRole('button', { name: 'Open app preview' })
    expect(open).toBeDisabled()
    await userEvent.click(screen.getByRole('checkbox', { name: 'Keep me logged in' }))
    await userEvent.click(screen.getByRole('checkbox', { name: 'Usage acknowledgment' }))
    await userEvent.click(open)
    expect(await screen.findByRole('heading', { name: 'Contacts' })).toBeInTheDocument()
    expect(enterPreview).toHaveBeenCalledWith({ persist: false })
  })

  it('shows a refusal in its own card with a way back', async () => {
    const service = fakeService('api', { auth: { enterPreview: async () => Promise.reject(new Error('Public preview is disabled for this build.')) } }, { publicPreviewEnabled: true })
    renderScreen(<SessionProvider><AppRoutes /></SessionProvider>, { service, path: '/preview' })
    await userEvent.click(screen.getByRole('checkbox', { name: 'Usage acknowledgment' }))
    await userEvent.click(screen.getByRole('button', { name: 'Open app preview' }))
    expect(await screen.findByRole('heading', { name: 'Preview unavailable' })).toBeInTheDocument()
    expect(screen.getByText('Public preview is disabled for this build.')).toBeInTheDocument()
    expect(screen.getByRole('link', { name: 'Return to login' })).toHaveAttribute('href', '/')
  })

  it('sends people back to sign-in when the client offers no preview', () => {
    renderScreen(<SessionProvider><AppRoutes /></SessionProvider>, { service: fakeService('api'), path: '/preview' })
    expect(screen.getByRole('heading', { name: 'Log in to your number' })).toBeInTheDocument()
    expect(screen.getByTestId('location').textContent).toBe('/')
  })
})
