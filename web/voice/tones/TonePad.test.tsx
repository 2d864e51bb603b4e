import { act, fireEvent, screen, within } from '@testing-library/react'
import { Route, Routes } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { CallSurfacePublisher } from '../CallSurfacePublisher'
import { DialerScreen } from '../DialerScreen'
import { createPreviewVoiceEngine } from '../previewVoiceEngine'
import { fakeVoiceService, renderVoice } from '../testing/renderVoice'

async function advance(ms: number) {
  await act(() => vi.advanceTimersByTimeAsync(ms))
}

async function connectedCall() {
  const engine = createPreviewVoiceEngine()
  const sendDigits = vi.spyOn(engine, 'sendDigits')
  renderVoice(
    <CallSurfacePublisher host={null}>
      <Routes>
        <Route path="/dialer" element={<DialerScreen />} />
      </Routes>
    </CallSurfacePublisher>,
    { service: fakeVoiceService(), engine },
  )
  await act(() => engine.dial('3125550100'))
  return { engine, sendDigits }
}

const dialerKeypad = () => screen.getAllByRole('button', { name: 'Keypad' }).find((button) => !button.closest('section[aria-label="Active call"]'))

beforeEach(() => {
  vi.useFakeTimers()
  window.scrollTo = vi.fn()
  sessionStorage.clear()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('the in-call tone pad', () => {
  it('is offered in the call controls and the dock only once the call is connected', async () => {
    await connectedCall()
    expect(screen.queryByRole('button', { name: 'Keypad' })).toBeNull()
    await advance(650)
    const dock = screen.getByRole('region', { name: 'Active call' })
    expect(within(dock).getByRole('button', { name: 'Keypad' })).toBeInTheDocument()
    expect(dialerKeypad()).toBeDefined()
  })

  it('sends pressed and typed keys as tones, shows them, and closes with Escape', async () => {
    const { sendDigits } = await connectedCall()
    await advance(650)
    fireEvent.click(dialerKeypad()!)
    const pad = screen.getByRole('dialog', { name: 'Keypad' })
    fireEvent.click(within(pad).getByRole('button', { name: 'Send 1' }))
    fireEvent.keyDown(within(pad).getByRole('button', { name: 'Send 1' }), { key: '#' })
    fireEvent.keyDown(pad, { key: '0' })
    fireEvent.keyDown(pad, { key: 'a' })
    await advance(0)
    expect(sendDigits.mock.calls).toEqual([['1'], ['#'], ['0']])
    expect(within(pad).getByRole('status', { name: 'Keys sent' })).toHaveTextContent('1#0')
    // Keys typed into the pad are tones, never part of the dialled number.
    expect(sessionStorage.getItem('orv_dialer_number')).toBeNull()

    fireEvent.keyDown(pad, { key: 'Escape' })
    await advance(0)
    expect(screen.queryByRole('dialog', { name: 'Keypad' })).toBeNull()
  })

  it('shows a tone that could not be sent, from the dock', async () => {
    const { sendDigits } = await connectedCall()
    await advance(650)
    sendDigits.mockRejectedValueOnce(new Error('socket closed'))
    fireEvent.click(within(screen.getByRole('region', { name: 'Active call' })).getByRole('button', { name: 'Keypad' }))
    const pad = screen.getByRole('dialog', { name: 'Keypad' })
    fireEvent.click(within(pad).getByRole('button', { name: 'Send 9' }))
    await advance(0)
    expect(within(pad).getByRole('alert')).toHaveTextContent('socket closed')
    expect(within(pad).getByRole('status', { name: 'Keys sent' })).toHaveTextContent('')
  })

  it("leaves the dialer's own keypad to the dialled text during a call", async () => {
    const { sendDigits } = await connectedCall()
    await advance(650)
    fireEvent.click(screen.getByRole('button', { name: 'Dial 4' }))
    await advance(0)
    expect(sendDigits).not.toHaveBeenCalled()
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('4')
  })
})
