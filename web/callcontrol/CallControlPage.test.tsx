import { act, render, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { CallControlBridge } from './bridge'
import { CallControlPage } from './CallControlPage'
import type { CallSnapshot } from './snapshot'

// Every test hands the page its own host; the desktop bridge must never be reached.
vi.mock('./bridge', () => ({ desktopCallControlBridge: null }))

const START = Date.UTC(2026, 0, 5, 9, 30)

function snapshot(overrides: Partial<CallSnapshot> = {}): CallSnapshot {
  return {
    id: 'call-1',
    direction: 'outgoing',
    remoteNumber: '+1 312-555-0142',
    status: 'connected',
    statusLabel: 'Connected',
    muted: false,
    startedAt: START,
    originRoute: '/dialer',
    alwaysOnTop: false,
    ...overrides,
  }
}

/** A host that holds `held`, records what the page sends and can push snapshots. */
function fakeHost(held: CallSnapshot | null) {
  let handler: ((payload: unknown) => void) | null = null
  const sent: unknown[] = []
  const order: string[] = []
  const bridge: CallControlBridge = {
    listenSnapshots: vi.fn(async (h: (payload: unknown) => void) => {
      order.push('listen')
      handler = h
      return () => {
        handler = null
      }
    }),
    current: vi.fn(async () => {
      order.push('current')
      return held
    }),
    send: vi.fn(async (action) => {
      sent.push(action)
      return null
    }),
  }
  return {
    bridge,
    sent,
    order,
    push: (payload: unknown) => act(() => handler?.(payload)),
  }
}

async function open(held: CallSnapshot | null) {
  const host = fakeHost(held)
  render(<CallControlPage bridge={host.bridge} />)
  await act(async () => {})
  return host
}

beforeEach(() => {
  // Only the clock and the page's timer; the promises and testing-library's polling stay real.
  vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'] })
  vi.setSystemTime(START)
})

afterEach(() => {
  vi.useRealTimers()
})

describe('CallControlPage', () => {
  it('waits for a call and says nothing to the host when the host holds none', async () => {
    const host = await open(null)
    expect(screen.getByText('Waiting for a call…')).toBeInTheDocument()
    expect(screen.queryByRole('button')).not.toBeInTheDocument()
    expect(host.order).toEqual(['listen', 'current'])
    expect(host.sent).toEqual([])
  })

  it('shows a call the host already holds and reports ready', async () => {
    const host = await open(snapshot())
    expect(screen.getByText('Call in progress')).toBeInTheDocument()
    expect(screen.getByText('+1 312-555-0142')).toBeInTheDocument()
    expect(screen.getByText('Connected · 0:00')).toBeInTheDocument()
    expect(host.sent).toEqual(['call-control-ready'])
  })

  it('offers Answer and Decline for an incoming call, then Mute and End once answered', async () => {
    const host = await open(snapshot({ direction: 'incoming', status: 'incoming', statusLabel: 'Incoming' }))
    expect(screen.getByText('Incoming call')).toBeInTheDocument()
    expect(screen.queryByRole('button', { name: 'Mute' })).not.toBeInTheDocument()

    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime })
    await user.click(screen.getByRole('button', { name: 'Answer' }))
    await user.click(screen.getByRole('button', { name: 'Decline' }))
    expect(host.sent).toEqual(['call-control-ready', 'answer', 'decline'])

    host.push(snapshot())
    expect(screen.getByText('Call in progress')).toBeInTheDocument()
    await user.click(screen.getByRole('button', { name: 'Mute' }))
    await user.click(screen.getByRole('button', { name: 'End' }))
    await user.click(screen.getByRole('button', { name: 'Open Orvane' }))
    await user.click(screen.getByText('Call in progress'))
    expect(host.sent.slice(3)).toEqual(['call-control-ready', 'toggle-mute', 'hangup', 'open-origin', 'open-origin'])
  })

  it('shows "Unknown" for an empty number and "Unmute" while muted, changing only with the next snapshot', async () => {
    const host = await open(snapshot({ remoteNumber: '', muted: true }))
    expect(screen.getByText('Unknown')).toBeInTheDocument()
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime })
    await user.click(screen.getByRole('button', { name: 'Unmute' }))
    expect(host.sent).toContain('toggle-mute')
    expect(screen.getByRole('button', { name: 'Unmute' })).toBeInTheDocument()
    host.push(snapshot({ muted: false }))
    expect(screen.getByRole('button', { name: 'Mute' })).toBeInTheDocument()
  })

  it.each([
    [0, '0:00'],
    [65_000, '1:05'],
    [61 * 60_000, '61:00'],
    [-5_000, '0:00'],
  ])('writes the elapsed time %i ms after the start as %s', async (since, text) => {
    vi.setSystemTime(START + since)
    await open(snapshot())
    expect(screen.getByText(`Connected · ${text}`)).toBeInTheDocument()
  })

  it.each([null, 0, undefined])('shows the status alone for a start of %s', async (startedAt) => {
    await open(snapshot({ startedAt }))
    expect(screen.getByText('Connected')).toBeInTheDocument()
    expect(screen.queryByText(/·/)).not.toBeInTheDocument()
  })

  it('advances the elapsed time every second', async () => {
    await open(snapshot())
    act(() => vi.advanceTimersByTime(65_000))
    expect(screen.getByText('Connected · 1:05')).toBeInTheDocument()
  })

  it('reports ready for every snapshot the host sends, never for none', async () => {
    const host = await open(null)
    host.push(snapshot())
    host.push(snapshot({ status: 'ringing' }))
    host.push(null)
    expect(host.sent).toEqual(['call-control-ready', 'call-control-ready'])
    expect(screen.getByText('Waiting for a call…')).toBeInTheDocument()
  })

  it('lets the host decide "Keep on top": the box follows the snapshot, not the click', async () => {
    const host = await open(snapshot())
    const box = screen.getByRole('checkbox', { name: 'Keep on top' })
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime })
    await user.click(box)
    expect(host.sent).toContainEqual({ type: 'always-on-top', value: true })
    expect(box).not.toBeChecked()

    host.push(snapshot({ alwaysOnTop: true }))
    expect(box).toBeChecked()
    await user.click(box)
    expect(host.sent).toContainEqual({ type: 'always-on-top', value: false })
    expect(box).toBeChecked()
  })

  it('lets the answer of its one fetch replace an event that came before it', async () => {
    const host = fakeHost(snapshot({ statusLabel: 'Held by the host' }))
    let answer: (value: unknown) => void = () => {}
    host.bridge.current = vi.fn(() => new Promise((resolve) => (answer = resolve)))
    render(<CallControlPage bridge={host.bridge} />)
    await act(async () => {})
    host.push(snapshot({ statusLabel: 'From the event' }))
    expect(screen.getByText(/From the event/)).toBeInTheDocument()
    await act(async () => answer(snapshot({ statusLabel: 'Held by the host' })))
    expect(screen.getByText(/Held by the host/)).toBeInTheDocument()
    expect(host.bridge.current).toHaveBeenCalledTimes(1)
  })

  it('stays as it was when the host refuses an action', async () => {
    const host = await open(snapshot())
    host.bridge.send = vi.fn(async () => {
      throw new Error('main window unavailable')
    })
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime })
    await user.click(screen.getByRole('button', { name: 'End' }))
    await user.click(screen.getByRole('button', { name: 'End' }))
    expect(host.bridge.send).toHaveBeenCalledTimes(2)
    expect(screen.getByText('Call in progress')).toBeInTheDocument()
  })
})
