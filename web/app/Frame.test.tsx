import { describe, expect, it } from 'vitest'
import { screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { Route, Routes } from 'react-router'
import { SessionContext, useShell } from '../core/shell/context'
import { Frame } from './Frame'
import { fakeService } from '../core/testing/fakeService'
import { frameReads, numberStatus, signedInSession } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'

// The shell's screens start from a member without a number.
const noNumber = numberStatus({ number: null })

const session = signedInSession

function MineProbe() {
  const { mine } = useShell()
  return <p>{mine ? 'number status loaded' : 'no number status'}</p>
}

function openFrame(url: string, mine: () => Promise<unknown> = async () => noNumber) {
  const service = fakeService('api', { ...frameReads, numbers: { mine: mine as never } })
  return renderScreen(
    <SessionContext.Provider value={session}>
      <Routes>
        <Route path="*" element={<Frame><MineProbe /></Frame>} />
      </Routes>
    </SessionContext.Provider>,
    { service, path: url },
  )
}

const frame = () => document.querySelector('.orv-frame') as HTMLElement
const locked = () => document.documentElement.classList.contains('orv-app-locked') && document.body.classList.contains('orv-app-locked')

describe('frame', () => {
  it.each([
    ['/contacts', ['data-contacts'], true, 'Contacts'],
    ['/messages', ['data-messages'], true, 'Messages'],
    ['/messages/+13125550142', ['data-messages', 'data-message-thread'], true, 'Messages'],
    ['/dialer/5550142', ['data-dialer'], true, 'Call'],
    ['/call/+13125550142', ['data-dialer'], true, 'Call'],
    ['/voicemail', [], true, 'Voicemail'],
    ['/settings', [], false, 'Settings'],
  ])('on %s marks %o, locks the page: %s, highlights %s', async (url, marks, lock, entry) => {
    openFrame(url)
    const present = ['data-contacts', 'data-dialer', 'data-messages', 'data-message-thread', 'data-chat-keyboard'].filter(
      (name) => frame().getAttribute(name) === 'true',
    )
    expect(present).toEqual(marks)
    expect(locked()).toBe(lock)
    const nav = screen.getByRole('navigation', { name: 'Primary' })
    const current = nav.querySelectorAll('[aria-current="page"]')
    expect([...current].map((link) => link.textContent)).toEqual([entry])
  })

  it('unlocks the page when leaving a locked screen', async () => {
    openFrame('/contacts')
    expect(locked()).toBe(true)
    await userEvent.click(screen.getByRole('link', { name: 'Settings' }))
    expect(document.documentElement.classList.contains('orv-app-locked')).toBe(false)
    expect(document.body.classList.contains('orv-app-locked')).toBe(false)
  })

  it('lets the dialer and voicemail scroll inside the frame, each from its top', async () => {
    const scrolling = ['/dialer', '/call/+13125550142', '/voicemail', '/contacts', '/messages', '/settings'].map((url) => {
      const view = openFrame(url)
      const scrolls = frame().classList.contains('orv-frame-scrolls')
      view.unmount()
      return scrolls
    })
    expect(scrolling).toEqual([true, true, true, false, false, false])

    openFrame('/voicemail')
    const main = frame().querySelector('main')!
    main.scrollTop = 120
    await userEvent.click(screen.getByRole('link', { name: 'Call' }))
    expect(main.scrollTop).toBe(0)
  })

  it('widens the column on admin and message routes only', () => {
    const widths = ['/admin', '/messages/+13125550142', '/contacts'].map((url) => {
      const view = openFrame(url)
      const width = frame().querySelector('main')!.className.match(/max-w-\S+/)![0]
      view.unmount()
      return width
    })
    expect(widths).toEqual(['max-w-6xl', 'max-w-6xl', 'max-w-xl'])
  })

  it('hands screens the number status', async () => {
    openFrame('/contacts')
    expect(await screen.findByText('number status loaded')).toBeInTheDocument()
  })

  it('shows a failing number status in a banner and still shows the screen', async () => {
    openFrame('/contacts', async () => Promise.reject(new Error('Number service is down')))
    expect(await screen.findByRole('alert')).toHaveTextContent('Number service is down')
    await waitFor(() => expect(screen.getByText('no number status')).toBeInTheDocument())
  })
})
