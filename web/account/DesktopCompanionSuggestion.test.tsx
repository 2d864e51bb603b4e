import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { act, fireEvent, render, screen } from '@testing-library/react'
import { DesktopCompanionSuggestion } from './DesktopCompanionSuggestion'
import { COMPANION_DISMISSED_KEY } from './companion'

const DESKTOP_AGENT = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/140.0 Safari/537.36'

interface Browser {
  agent?: string
  pointerFine?: boolean | null
  insideHost?: boolean
  dismissed?: string
}

function browser({ agent = DESKTOP_AGENT, pointerFine = true, insideHost = false, dismissed }: Browser) {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent)
  const matchMedia =
    pointerFine === null ? undefined : vi.fn((query: string) => ({ matches: query === '(pointer: fine)' && pointerFine }))
  Object.defineProperty(window, 'matchMedia', { value: matchMedia, configurable: true, writable: true })
  if (insideHost) Object.defineProperty(window, '__ORVANE_IPC__', { value: {}, configurable: true })
  if (dismissed !== undefined) localStorage.setItem(COMPANION_DISMISSED_KEY, dismissed)
}

const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms))
const suggestion = () => screen.queryByRole('dialog', { name: 'Keep calls visible on your PC' })

describe('DesktopCompanionSuggestion', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => {
    vi.useRealTimers()
    delete (window as unknown as Record<string, unknown>).__ORVANE_IPC__
  })

  it.each<[string, Browser]>([
    ['inside the desktop host', { insideHost: true }],
    ['on an Android phone', { agent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8)' }],
    ['on an iPhone', { agent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 18_0 like Mac OS X)' }],
    ['on an iPad', { agent: 'Mozilla/5.0 (iPad; CPU OS 18_0 like Mac OS X)' }],
    ['with a coarse pointer', { pointerFine: false }],
    ['without media queries', { pointerFine: null }],
    ['once dismissed', { dismissed: '1' }],
  ])('never shows %s', async (_, setup) => {
    browser(setup)
    render(<DesktopCompanionSuggestion />)
    await wait(5000)
    expect(suggestion()).toBeNull()
  })

  it('shows 900 ms after the frame in a desktop browser', async () => {
    browser({})
    render(<DesktopCompanionSuggestion />)
    await wait(899)
    expect(suggestion()).toBeNull()
    await wait(1)
    expect(suggestion()).toBeInTheDocument()
    expect(screen.getByRole('link', { name: 'Download for Windows' })).toHaveAttribute('href', expect.stringMatching(/x64-setup\.exe$/))
  })

  it('shows nothing when the frame goes away first', async () => {
    browser({})
    const view = render(<DesktopCompanionSuggestion />)
    await wait(500)
    view.unmount()
    await wait(1000)
    expect(suggestion()).toBeNull()
  })

  it('ignores Escape and presses beside it', async () => {
    browser({})
    render(<DesktopCompanionSuggestion />)
    await wait(900)
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' })
    fireEvent.pointerDown(document.body)
    expect(suggestion()).toBeInTheDocument()
    expect(localStorage.getItem(COMPANION_DISMISSED_KEY)).toBeNull()
  })

  it.each(['Dismiss desktop app suggestion', 'Keep using the browser'])('"%s" dismisses it for good', async (name) => {
    browser({})
    const first = render(<DesktopCompanionSuggestion />)
    await wait(900)
    fireEvent.click(screen.getByRole('button', { name }))
    expect(suggestion()).toBeNull()
    expect(localStorage.getItem(COMPANION_DISMISSED_KEY)).toBe('1')

    first.unmount()
    render(<DesktopCompanionSuggestion />)
    await wait(5000)
    expect(suggestion()).toBeNull()
  })
})
