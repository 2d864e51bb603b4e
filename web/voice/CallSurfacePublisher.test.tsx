import { act, fireEvent, screen, within } from '@testing-library/react'
import { Link } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { CallSurfacePublisher } from './CallSurfacePublisher'
import { engineWithFakeSdk } from './engine/testing/fakeSdk'
import { createPreviewVoiceEngine } from './previewVoiceEngine'
import { ACTIVE_CALL_SURFACE_KEY, type CallSurfaceSnapshot } from './surface/callSurface'
import type { CallAction, CallSurfaceHostBridge } from './surface/hostBridge'
import { SAFARI_NOTICE_SEEN_KEY, SafariNotice } from './surface/SafariNotice'
import { fakeVoiceService, renderVoice } from './testing/renderVoice'
import type { VoiceEngine } from './voiceState'

function fakeHost() {
  const published: (CallSurfaceSnapshot | null)[] = []
  let handler: ((action: CallAction) => void) | undefined
  const unlisten = vi.fn()
  const host: CallSurfaceHostBridge = {
    publish: vi.fn(async (snapshot) => void published.push(snapshot)),
    listenActions: vi.fn(async (h) => {
      handler = h
      return unlisten
    }),
  }
  return { host, published, unlisten, send: (action: CallAction) => act(() => handler?.(action)) }
}

function renderPublisher(engine: VoiceEngine, host: CallSurfaceHostBridge | null, url = '/dialer') {
  return renderVoice(
    <CallSurfacePublisher host={host}>
      <Link to="/messages?x=1#top">Go to messages</Link>
    </CallSurfacePublisher>,
    { service: fakeVoiceService(), engine, url },
  )
}

async function flush() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0)
  })
}

beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(Date.UTC(2025, 0, 2, 9, 0, 0))
})
afterEach(() => {
  vi.useRealTimers()
})

describe('the call dock', () => {
  it('shows the call with its elapsed time and hides when it ends', async () => {
    const engine = createPreviewVoiceEngine()
    renderPublisher(engine, null)
    expect(screen.queryByRole('region', { name: 'Active call' })).toBeNull()
    await act(() => engine.dial('312-555-0100'))
    const dock = screen.getByRole('region', { name: 'Active call' })
    expect(dock).toHaveTextContent('+13125550100')
    expect(dock).toHaveTextContent('Connecting · 0:00')
    await act(() => vi.advanceTimersByTimeAsync(65_000))
    expect(dock).toHaveTextContent('Connected · 1:05')
    await act(() => vi.advanceTimersByTimeAsync(3_595_000))
    expect(dock).toHaveTextContent('Connected · 61:00')

    fireEvent.click(within(dock).getByRole('button', { name: 'Mute call' }))
    await flush()
    expect(within(dock).getByRole('button', { name: 'Unmute call' })).toHaveAttribute('title', 'Unmute')
    fireEvent.click(within(dock).getByRole('button', { name: 'Hang up call' }))
    await flush()
    expect(screen.queryByRole('region', { name: 'Active call' })).toBeNull()
    expect(localStorage.getItem(ACTIVE_CALL_SURFACE_KEY)).toBeNull()
  })

  it('offers Answer and Decline for an inbound call and returns to where the call was first seen', async () => {
    const { engine, fake } = engineWithFakeSdk()
    await engine.enableCalling()
    renderPublisher(engine, null, '/dialer?from=test#pad')
    act(() => void fake.invite({ caller_id_number: '+13125550177' }))
    const dock = screen.getByRole('region', { name: 'Active call' })
    expect(dock).toHaveTextContent('Incoming')
    expect(within(dock).queryByRole('button', { name: 'Hang up call' })).toBeNull()
    fireEvent.click(screen.getByRole('link', { name: 'Go to messages' }))
    expect(screen.getByTestId('location')).toHaveTextContent('/messages?x=1#top')
    fireEvent.click(within(dock).getByRole('button', { name: 'Return to call origin' }))
    expect(screen.getByTestId('location')).toHaveTextContent('/dialer?from=test#pad')
    fireEvent.click(within(dock).getByRole('button', { name: 'Answer call' }))
    await flush()
    expect(within(dock).getByRole('button', { name: 'Hang up call' })).toBeInTheDocument()
  })
})

describe('the desktop host', () => {
  it('carries out the actions of the call window', async () => {
    const engine = createPreviewVoiceEngine()
    const { host, published, send } = fakeHost()
    renderPublisher(engine, host, '/contacts')
    await flush()
    await act(() => engine.dial('312-555-0100'))
    await act(() => vi.advanceTimersByTimeAsync(650))
    expect(published.at(-1)).toMatchObject({ status: 'connected', originRoute: '/contacts' })

    fireEvent.click(screen.getByRole('link', { name: 'Go to messages' }))
    send('toggle-mute')
    await flush()
    expect(published.at(-1)).toMatchObject({ muted: true, originRoute: '/contacts' })
    send({ type: 'always-on-top', value: true })
    expect(published.at(-1)).toMatchObject({ alwaysOnTop: true })
    send({ type: 'always-on-top', value: 'true' })
    expect(published.at(-1)).toMatchObject({ alwaysOnTop: false })
    send('open-origin')
    expect(screen.getByTestId('location')).toHaveTextContent('/contacts')
    send('something-else')
    send('hangup')
    await flush()
    expect(published.at(-1)).toBeNull()
    expect(published.filter((s) => s === null)).toHaveLength(1)
    send('open-origin')
    expect(screen.getByTestId('location')).toHaveTextContent('/dialer')
  })

  it('keeps one subscription and ends one that completes after the publisher left', async () => {
    const engine = createPreviewVoiceEngine()
    const { host, unlisten } = fakeHost()
    const view = renderPublisher(engine, host)
    await flush()
    await act(() => engine.dial('312-555-0100'))
    expect(host.listenActions).toHaveBeenCalledTimes(1)
    view.unmount()
    expect(unlisten).toHaveBeenCalledTimes(1)

    let complete!: (stop: () => void) => void
    const late = vi.fn()
    const slowHost = { ...host, listenActions: vi.fn(() => new Promise<() => void>((resolve) => (complete = resolve))) }
    renderPublisher(createPreviewVoiceEngine(), slowHost).unmount()
    await act(async () => complete(late))
    expect(late).toHaveBeenCalledTimes(1)
  })

  it('reconciles the engine when the page becomes visible again', () => {
    const engine = { ...createPreviewVoiceEngine(), reconcileCall: vi.fn() }
    renderPublisher(engine, null)
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden')
    act(() => void document.dispatchEvent(new Event('visibilitychange')))
    expect(engine.reconcileCall).not.toHaveBeenCalled()
    visibility.mockReturnValue('visible')
    act(() => void document.dispatchEvent(new Event('visibilitychange')))
    act(() => void window.dispatchEvent(new Event('online')))
    expect(engine.reconcileCall).toHaveBeenCalledTimes(2)
  })
})

describe('the Safari notice', () => {
  const iphone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1'
  it.each([
    ['Safari on iPhone', iphone, true],
    ['Safari on iPad', iphone.replace('iPhone;', 'iPad;'), true],
    ['Chrome on iPhone', iphone.replace('Version/17.4', 'CriOS/124.0'), false],
    ['Firefox on iPhone', iphone.replace('Version/17.4', 'FxiOS/125.0'), false],
    ['Safari on a Mac', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_4) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15', false],
  ])('%s', (_case, userAgent, shown) => {
    renderVoice(<SafariNotice userAgent={userAgent} />, { service: fakeVoiceService(), engine: createPreviewVoiceEngine() })
    expect(screen.queryByRole('button', { name: 'Got it' }) !== null).toBe(shown)
  })

  it('stays away once dismissed', () => {
    const first = renderVoice(<SafariNotice userAgent={iphone} />, { service: fakeVoiceService(), engine: createPreviewVoiceEngine() })
    const notice = 'Safari calls work while Orvane stays active. iPhone system-call and background-call behavior needs the future native app.'
    expect(screen.getByText(notice)).toBeInTheDocument()
    fireEvent.click(screen.getByRole('button', { name: 'Got it' }))
    expect(screen.queryByText(notice)).toBeNull()
    expect(localStorage.getItem(SAFARI_NOTICE_SEEN_KEY)).toBe('1')
    first.unmount()
    renderVoice(<SafariNotice userAgent={iphone} />, { service: fakeVoiceService(), engine: createPreviewVoiceEngine() })
    expect(screen.queryByRole('button', { name: 'Got it' })).toBeNull()
  })
})
