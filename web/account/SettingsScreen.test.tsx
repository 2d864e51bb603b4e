import { describe, expect, it, vi } from 'vitest'
import { screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { useQuery } from '@tanstack/react-query'
import { SettingsScreen } from './SettingsScreen'
import { ABOUT_LINKS } from './aboutLinks'
import { fakeService } from '../core/testing/fakeService'
import { numberStatus } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'
import type { SessionContextValue } from '../core/shell/context'

function showSettings(mode: 'api' | 'preview', session: Partial<SessionContextValue> = {}, extra?: React.ReactNode) {
  const mine = vi.fn(async () => numberStatus())
  const service = fakeService(mode, { numbers: { mine } })
  const view = renderScreen(
    <>
      <SettingsScreen />
      {extra}
    </>,
    { service, mine: numberStatus(), session, path: '/settings' },
  )
  return { ...view, service }
}

// A cached read elsewhere on screen, to see what reset and sign-out do to the cache.
let loads = 0
function CachedRead() {
  const { data } = useQuery({ queryKey: ['contacts'], queryFn: async () => `load ${++loads}` })
  return <p data-testid="cached">{data}</p>
}

describe('SettingsScreen', () => {
  it.each([
    { mode: 'preview' as const, badge: true, signOut: 'Exit Preview' },
    { mode: 'api' as const, badge: false, signOut: 'Log Out' },
  ])('words the account for $mode mode', ({ mode, badge, signOut }) => {
    showSettings(mode)
    expect(screen.getByRole('heading', { name: 'Settings' })).toBeInTheDocument()
    expect(screen.getByRole('region', { name: 'Account' })).toHaveTextContent('Signed in asriver')
    expect(screen.queryByText('FICTIONAL ACCOUNT') !== null).toBe(badge)
    expect(screen.queryByRole('region', { name: 'Preview controls' }) !== null).toBe(badge)
    expect(screen.getByRole('button', { name: signOut })).toBeInTheDocument()
    expect(screen.getByRole('button', { name: 'Delete Account' })).toBeDisabled()
    expect(screen.getByRole('link', { name: 'Download for Windows' })).toHaveAttribute(
      'href',
      expect.stringMatching(/\/downloads\/Orvane_0\.1\.4_x64-setup\.exe$/),
    )
    expect(document.getElementById('number')).toHaveTextContent('Your line is ready.')
  })

  it('brings the number section into view for /settings#number', () => {
    // jsdom lays nothing out and has no scrollIntoView of its own.
    const scrolled: Element[] = []
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this)
    }
    const mine = vi.fn(async () => numberStatus())
    renderScreen(<SettingsScreen />, { service: fakeService('api', { numbers: { mine } }), path: '/settings#number' })
    expect(scrolled).toEqual([document.getElementById('number')])
    delete (Element.prototype as Partial<Element>).scrollIntoView
  })

  it('resets the preview: data, session keys, cache, number status, toast, then contacts', async () => {
    const user = userEvent.setup()
    let finish: () => void = () => {}
    const resetPreview = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)))
    sessionStorage.setItem('orv_message_draft:+17735550108', 'half a thought')
    localStorage.setItem('orv_preview_active', 'true')
    loads = 0
    const view = showSettings('preview', { resetPreview }, <CachedRead />)
    await screen.findByText('load 1')

    await user.click(screen.getByRole('button', { name: 'Reset preview' }))
    expect(screen.getByRole('button', { name: 'Resetting…' })).toBeDisabled()
    finish()

    await waitFor(() => expect(screen.getByTestId('location')).toHaveTextContent('/contacts'))
    expect(sessionStorage.getItem('orv_message_draft:+17735550108')).toBeNull()
    expect(localStorage.getItem('orv_preview_active')).toBe('true')
    expect(screen.getByText('load 2')).toBeInTheDocument()
    expect(view.refresh).toHaveBeenCalledOnce()
    expect(view.notify).toHaveBeenCalledWith('Preview reset', 'The original fictional number, messages, and metrics are back.')
    expect(resetPreview.mock.invocationCallOrder[0]).toBeLessThan(view.refresh.mock.invocationCallOrder[0])
    expect(view.refresh.mock.invocationCallOrder[0]).toBeLessThan(view.notify.mock.invocationCallOrder[0])
    expect(screen.getByRole('button', { name: 'Reset preview' })).toBeEnabled()
  })

  it('stops a failed reset quietly, before touching the session keys', async () => {
    const user = userEvent.setup()
    sessionStorage.setItem('orv_compose_body', 'kept')
    const view = showSettings('preview', { resetPreview: vi.fn(async () => Promise.reject(new Error('storage full'))) })
    await user.click(screen.getByRole('button', { name: 'Reset preview' }))

    await waitFor(() => expect(screen.getByRole('button', { name: 'Reset preview' })).toBeEnabled())
    expect(sessionStorage.getItem('orv_compose_body')).toBe('kept')
    expect(view.refresh).not.toHaveBeenCalled()
    expect(view.notify).not.toHaveBeenCalled()
    expect(screen.getByTestId('location')).toHaveTextContent('/settings')
  })

  it('signs out: session ended, session keys swept, cache emptied, back at the start', async () => {
    const user = userEvent.setup()
    sessionStorage.setItem('orv_dialer_number', '312')
    localStorage.setItem('orv_desktop_companion_suggestion_dismissed_v1', '1')
    loads = 0
    const view = showSettings('api', {}, <CachedRead />)
    await screen.findByText('load 1')
    const logout = view.session.logout as ReturnType<typeof vi.fn>

    await user.click(screen.getByRole('button', { name: 'Log Out' }))
    await waitFor(() => expect(screen.getByTestId('location')).toHaveTextContent(/^\/$/))
    expect(logout).toHaveBeenCalledOnce()
    expect(sessionStorage.getItem('orv_dialer_number')).toBeNull()
    expect(localStorage.getItem('orv_desktop_companion_suggestion_dismissed_v1')).toBe('1')
    expect(view.queryClient.getQueryCache().getAll()).toHaveLength(0)
  })
})

describe('AboutDialog', () => {
  it('lists the six documents, each opening apart without a referrer', async () => {
    const user = userEvent.setup()
    showSettings('api')
    await user.click(screen.getByRole('button', { name: 'About Orvane' }))
    const dialog = screen.getByRole('dialog', { name: 'About Orvane' })
    expect(dialog).toHaveTextContent('A service of Quillmere LLC')
    expect(dialog).toHaveTextContent('Orvane is the public brand. Quillmere LLC is the legal entity.')
    const links = within(within(dialog).getByRole('navigation', { name: 'Orvane information and legal pages' })).getAllByRole('link')
    expect(links.map((link) => link.getAttribute('aria-label'))).toEqual([
      'Orvane website',
      'Terms of Service',
      'Privacy Policy',
      'SMS Consent & Disclosures',
      '911 & Emergency Disclaimer',
      'Third-Party Software Notices',
    ])
    links.forEach((link, index) => {
      expect(link).toHaveAttribute('href', ABOUT_LINKS[index].href)
      expect(link).toHaveAttribute('target', '_blank')
      expect(link.getAttribute('rel')).toContain('noreferrer')
      expect(link).toHaveTextContent(ABOUT_LINKS[index].description)
    })
  })

  it('closes on Escape, the close button and the backdrop, but not on a press inside', async () => {
    const user = userEvent.setup()
    showSettings('api')
    const open = async () => {
      await user.click(screen.getByRole('button', { name: 'About Orvane' }))
      return screen.getByRole('dialog', { name: 'About Orvane' })
    }
    const dialog = await open()
    await user.click(within(dialog).getByText('A service of Quillmere LLC'))
    expect(screen.getByRole('dialog')).toBeInTheDocument()
    await user.keyboard('{Escape}')
    expect(screen.queryByRole('dialog')).toBeNull()

    await user.click(within(await open()).getByRole('button', { name: 'Close About Orvane' }))
    expect(screen.queryByRole('dialog')).toBeNull()

    await open()
    const backdrop = document.querySelector('[data-state="open"].fixed.inset-0') as HTMLElement
    await user.click(backdrop)
    expect(screen.queryByRole('dialog')).toBeNull()
  })
})
