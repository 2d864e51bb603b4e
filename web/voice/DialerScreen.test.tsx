import { act, fireEvent, screen, within } from '@testing-library/react'
import { Route, Routes } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { CHUNK_GONE_MESSAGE, loadChunk } from '../core/chunks'
import { formatPhoneNumber } from '../core/phone'
import { formatPhoneInput } from '../core/phoneInput'
import type { CallStatus } from '../core/records'
import { DialerScreen } from './DialerScreen'
import { NO_MICROPHONE, NO_WEBRTC } from './callingSupport'
import { engineWithFakeSdk } from './engine/testing/fakeSdk'
import { createPreviewVoiceEngine } from './previewVoiceEngine'
import { numberStatus } from '../core/testing/fixtures'
import { fakeVoiceService, renderVoice } from './testing/renderVoice'
import type { VoiceEngine } from './voiceState'

const RIVER = { id: 3, name: 'River Stone', phone_number: '+13125550142', created_at: '2025-01-01T00:00:00Z' }

function renderDialer(options: { url?: string; engine?: VoiceEngine; service?: ReturnType<typeof fakeVoiceService>; mine?: ReturnType<typeof numberStatus> | null } = {}) {
  const service = options.service ?? fakeVoiceService({ contacts: [RIVER] })
  const engine = options.engine ?? createPreviewVoiceEngine()
  const view = renderVoice(
    <Routes>
      <Route path="/dialer" element={<DialerScreen />} />
      <Route path="/dialer/:phone" element={<DialerScreen />} />
      <Route path="/call/:phone" element={<DialerScreen />} />
    </Routes>,
    { service, engine, url: options.url, mine: options.mine },
  )
  return { ...view, service, engine }
}

const display = () => screen.getByRole('status', { name: 'Dialed number' })
const press = (keys: string) => [...keys].forEach((key) => fireEvent.click(screen.getByRole('button', { name: `Dial ${key}` })))

async function settle() {
  await act(() => vi.advanceTimersByTimeAsync(0))
}

// A window able to call: WebRTC and a microphone request (jsdom has neither).
function stubCallingWindow({ webrtc = true, microphone = true } = {}) {
  if (webrtc) vi.stubGlobal('RTCPeerConnection', class {})
  else vi.stubGlobal('RTCPeerConnection', undefined)
  Object.defineProperty(window.navigator, 'mediaDevices', {
    configurable: true,
    value: microphone ? { getUserMedia: () => Promise.reject(new Error('not in tests')) } : undefined,
  })
}

beforeEach(() => {
  vi.useFakeTimers()
  window.scrollTo = vi.fn()
  stubCallingWindow()
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  Reflect.deleteProperty(window.navigator, 'mediaDevices')
})

describe('the dialled text', () => {
  it.each([
    ['/dialer', '312555014299', '3125550142'.padEnd(11, '9')],
    ['/dialer/%2B13125550142', '99', '+13125550142'],
    ['/dialer/3125550142', '', '+13125550142'],
    ['/call/(312)%20555-0100', '', '+13125550100'],
  ])('at %s, typing %s leaves %s', async (url, typed, expected) => {
    renderDialer({ url, service: fakeVoiceService() })
    press(typed)
    await settle()
    expect(sessionStorage.getItem('orv_dialer_number')).toBe(expected)
  })

  it('formats what was typed and a number led by "+"', () => {
    renderDialer({ url: '/dialer/%2B13125550100', service: fakeVoiceService() })
    expect(display()).toHaveTextContent('(312) 555-0100')
    fireEvent.click(screen.getByRole('button', { name: 'Backspace number' }))
    expect(display()).toHaveTextContent(formatPhoneNumber('+1312555010'))
  })

  it('cuts a stored text to the limit on entering', () => {
    sessionStorage.setItem('orv_dialer_number', '1234567890123')
    renderDialer({ service: fakeVoiceService() })
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('12345678901')
  })
})

describe('backspace', () => {
  it('deletes one on a tap and ignores the click that ends it', () => {
    sessionStorage.setItem('orv_dialer_number', '3125550')
    renderDialer({ service: fakeVoiceService() })
    const backspace = screen.getByRole('button', { name: 'Backspace number' })
    fireEvent.pointerDown(backspace)
    act(() => void vi.advanceTimersByTime(100))
    fireEvent.pointerUp(backspace)
    fireEvent.click(backspace)
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('312555')
    act(() => void vi.advanceTimersByTime(1000))
    fireEvent.click(backspace)
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('31255')
  })

  it('repeats every 85 ms from 350 ms while held, and stops when released or empty', () => {
    sessionStorage.setItem('orv_dialer_number', '31255501429')
    renderDialer({ service: fakeVoiceService() })
    const backspace = screen.getByRole('button', { name: 'Backspace number' })
    fireEvent.pointerDown(backspace)
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('3125550142')
    act(() => void vi.advanceTimersByTime(349))
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('3125550142')
    act(() => void vi.advanceTimersByTime(1 + 85 * 3))
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('3125550')
    fireEvent.pointerUp(backspace)
    act(() => void vi.advanceTimersByTime(1000))
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('3125550')
    // Released after the guard: the closing click deletes one more.
    fireEvent.click(backspace)
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('312555')

    fireEvent.pointerDown(screen.getByRole('button', { name: 'Backspace number' }))
    act(() => void vi.advanceTimersByTime(5000))
    expect(sessionStorage.getItem('orv_dialer_number')).toBeNull()
    expect(screen.queryByRole('button', { name: 'Backspace number' })).toBeNull()
  })
})

describe('the contact match', () => {
  it("shows the contact's name and peeks at the number for five seconds", async () => {
    renderDialer()
    press('3125550142')
    await settle()
    const name = screen.getByRole('button', { name: 'Show phone number for River Stone' })
    expect(name).toHaveAttribute('title', 'Show number for 5 seconds')
    fireEvent.click(name)
    expect(display()).toHaveTextContent('(312) 555-0142')
    act(() => void vi.advanceTimersByTime(5000))
    fireEvent.click(screen.getByRole('button', { name: 'Show phone number for River Stone' }))
    press('1')
    expect(display()).toHaveTextContent('31255501421')
    // Taking the digit back within the five seconds shows the name again: the reveal has ended.
    fireEvent.click(screen.getByRole('button', { name: 'Backspace number' }))
    expect(screen.getByRole('button', { name: 'Show phone number for River Stone' })).toBeInTheDocument()
  })
})

describe('calling', () => {
  it('enables calling, dials, counts from connection and reports the hang-up', async () => {
    const { service, shell } = renderDialer()
    fireEvent.click(screen.getByRole('button', { name: 'Enable calling' }))
    expect(screen.getByRole('button', { name: 'Getting calling ready' })).toHaveAttribute('aria-disabled', 'true')
    await settle()
    expect(screen.getByRole('button', { name: 'Start call' })).toHaveAttribute('aria-disabled', 'true')
    press('3125550100')
    expect(screen.getByRole('button', { name: 'Start call' })).not.toHaveAttribute('aria-disabled')
    fireEvent.click(screen.getByRole('button', { name: 'Start call' }))
    await settle()
    expect(screen.getByLabelText('Call time')).toHaveTextContent('0:00')
    expect(screen.getByText('CONNECTING')).toBeInTheDocument()
    await act(() => vi.advanceTimersByTimeAsync(650))
    expect(screen.getByText('CONNECTED')).toBeInTheDocument()
    await act(() => vi.advanceTimersByTimeAsync(3000))
    expect(screen.getByLabelText('Call time')).toHaveTextContent('0:03')

    fireEvent.click(screen.getByRole('button', { name: 'Hang up' }))
    await settle()
    expect(service.voice.hangup).toHaveBeenCalledWith({
      call_id: null,
      provider_call_id: expect.stringMatching(/^preview-\d+$/),
      duration_seconds: 3,
      remote_number: '3125550100',
    })
    expect(shell.refresh).toHaveBeenCalled()
    expect(screen.getByRole('button', { name: 'Start call' })).toBeEnabled()
  })

  it('keeps counting from the connection when the member comes back to the dialer during a call', async () => {
    const { service, rerenderWith } = renderDialer()
    fireEvent.click(screen.getByRole('button', { name: 'Enable calling' }))
    await settle()
    press('3125550100')
    fireEvent.click(screen.getByRole('button', { name: 'Start call' }))
    await act(() => vi.advanceTimersByTimeAsync(650 + 4000))
    rerenderWith(<p>Messages</p>)
    await act(() => vi.advanceTimersByTimeAsync(3000))
    rerenderWith(<DialerScreen />)
    await act(() => vi.advanceTimersByTimeAsync(1000))
    expect(screen.getByLabelText('Call time')).toHaveTextContent('0:08')
    fireEvent.click(screen.getByRole('button', { name: 'Hang up' }))
    await settle()
    expect(service.voice.hangup).toHaveBeenCalledWith(expect.objectContaining({ duration_seconds: 8 }))
  })

  it('reports 0 seconds for a call that never connected, with the active number when nothing is typed', async () => {
    const { service } = renderDialer()
    press('3125550100')
    fireEvent.click(screen.getByRole('button', { name: 'Enable calling' }))
    await settle()
    fireEvent.click(screen.getByRole('button', { name: 'Start call' }))
    await settle()
    fireEvent.pointerDown(screen.getByRole('button', { name: 'Backspace number' }))
    act(() => void vi.advanceTimersByTime(400 + 85 * 12))
    fireEvent.click(screen.getByRole('button', { name: 'Hang up' }))
    await settle()
    expect(service.voice.hangup).toHaveBeenCalledWith(expect.objectContaining({ duration_seconds: 0, remote_number: '+13125550100' }))
  })

  it.each([
    ['WebRTC', { webrtc: false }, NO_WEBRTC],
    ['a microphone request', { microphone: false }, NO_MICROPHONE],
  ])('says why a window without %s cannot call, in place of Enable calling', async (_missing, lacking, reason) => {
    stubCallingWindow(lacking)
    const { engine } = engineWithFakeSdk()
    const enable = vi.spyOn(engine, 'enableCalling')
    renderDialer({ engine })
    await settle()
    expect(screen.getByRole('note')).toHaveTextContent(reason)
    expect(screen.queryByRole('button', { name: 'Enable calling' })).not.toBeInTheDocument()
    fireEvent.click(screen.getByRole('button', { name: 'Dial 3' }))
    fireEvent.keyDown(window, { key: 'Enter' })
    await settle()
    expect(enable).not.toHaveBeenCalled()
    expect(engine.getState()).toMatchObject({ ready: false, registering: false })
  })

  it('offers the preview its simulated calls whatever the window', async () => {
    stubCallingWindow({ webrtc: false, microphone: false })
    renderDialer()
    await settle()
    expect(screen.getByRole('button', { name: 'Enable calling' })).toBeInTheDocument()
  })

  it('fetches the SDK as soon as the dialer shows, before calling is enabled', async () => {
    const { engine, fake } = engineWithFakeSdk()
    renderDialer({ engine })
    await settle()
    expect(fake.loadSdk).toHaveBeenCalledTimes(1)
    expect(screen.getByRole('button', { name: 'Enable calling' })).toBeInTheDocument()
  })

  it('says the page may be out of date and offers a reload when the SDK chunk is gone', async () => {
    const { engine, fake } = engineWithFakeSdk()
    fake.loadSdk.mockImplementation(() => loadChunk(() => Promise.reject(new TypeError('Failed to fetch dynamically imported module: /assets/index.esm-old.js'))))
    const reload = vi.fn()
    vi.stubGlobal('location', { ...window.location, reload })
    renderDialer({ engine })
    fireEvent.click(screen.getByRole('button', { name: 'Enable calling' }))
    await settle()
    const alert = screen.getByRole('alert')
    expect(alert).toHaveTextContent(CHUNK_GONE_MESSAGE)
    expect(alert).not.toHaveTextContent('Failed to fetch')
    fireEvent.click(within(alert).getByRole('button', { name: 'Reload' }))
    expect(reload).toHaveBeenCalledTimes(1)
    vi.unstubAllGlobals()
  })

  it('shows a failed start in the banner and keeps the text', async () => {
    renderDialer()
    fireEvent.click(screen.getByRole('button', { name: 'Enable calling' }))
    await settle()
    press('12345')
    fireEvent.click(screen.getByRole('button', { name: 'Start call' }))
    await settle()
    expect(screen.getByRole('alert')).toHaveTextContent('Enter a valid US phone number.')
    expect(display()).toHaveTextContent(formatPhoneInput('12345'))
  })

  it('blocks calls at the daily limit but still enables calling', async () => {
    renderDialer({ mine: numberStatus({ call_usage: { allowed: false } }) })
    expect(screen.getByText('Daily call-minute limit reached.')).toBeInTheDocument()
    press('3125550100')
    fireEvent.click(screen.getByRole('button', { name: 'Enable calling' }))
    await settle()
    const start = screen.getByRole('button', { name: 'Start call' })
    expect(start).toHaveAttribute('aria-disabled', 'true')
    fireEvent.click(start)
    await settle()
    expect(screen.queryByLabelText('Call time')).toBeNull()
  })

  it('says calling is reconnecting while its registration is gone, and offers no call until it is back', async () => {
    const { engine, fake } = engineWithFakeSdk()
    renderDialer({ engine })
    press('3125550100')
    fireEvent.click(screen.getByRole('button', { name: 'Enable calling' }))
    await settle()
    act(() => fake.session('reconnecting'))
    const start = screen.getByRole('button', { name: 'Start call' })
    expect(start).toHaveTextContent('Reconnecting calling…')
    expect(start).toHaveAttribute('aria-disabled', 'true')
    expect(start).toHaveAccessibleDescription('Reconnecting calling…')
    fireEvent.click(start)
    fireEvent.keyDown(document.body, { key: 'Enter' })
    await settle()
    expect(fake.client.dial).not.toHaveBeenCalled()
    act(() => fake.session('resumed'))
    expect(screen.getByRole('button', { name: 'Start call' })).not.toHaveAttribute('aria-disabled')
    expect(screen.queryByText('Reconnecting calling…')).toBeNull()
    await act(() => engine.teardown())
  })

  it('keeps the focus on the main button while calling gets ready, then hands it to hang-up and back', async () => {
    renderDialer()
    const main = screen.getByRole('button', { name: 'Enable calling' })
    main.focus()
    fireEvent.click(main)
    expect(screen.getByRole('button', { name: 'Getting calling ready' })).toHaveFocus()
    await settle()
    expect(screen.getByRole('button', { name: 'Start call' })).toHaveFocus()
    press('3125550100')
    screen.getByRole('button', { name: 'Start call' }).focus()
    fireEvent.click(screen.getByRole('button', { name: 'Start call' }))
    await settle()
    expect(screen.getByRole('button', { name: 'Hang up' })).toHaveFocus()
    fireEvent.click(screen.getByRole('button', { name: 'Hang up' }))
    await settle()
    expect(screen.getByRole('button', { name: 'Start call' })).toHaveFocus()
  })

  it('moves the focus to the keypad when the backspace that emptied the number goes away', async () => {
    renderDialer({ service: fakeVoiceService() })
    press('3')
    const backspace = screen.getByRole('button', { name: 'Backspace number' })
    backspace.focus()
    fireEvent.click(backspace)
    await settle()
    expect(screen.queryByRole('button', { name: 'Backspace number' })).toBeNull()
    expect(screen.getByRole('button', { name: 'Dial 1' })).toHaveFocus()
  })

  it('leaves the focus alone when keys typed on the bare page empty the number', async () => {
    renderDialer({ service: fakeVoiceService() })
    // The member had clicked a key, then clicked the page.
    const key = screen.getByRole('button', { name: 'Dial 1' })
    key.focus()
    key.blur()
    fireEvent.keyDown(window, { key: '3' })
    fireEvent.keyDown(window, { key: 'Backspace' })
    await settle()
    expect(screen.queryByRole('button', { name: 'Backspace number' })).toBeNull()
    // Enter typed next must not land on a dial key and enter its digit.
    expect(document.activeElement).toBe(document.body)
  })

  it("keeps the carrier's outcome until the next call", async () => {
    const status = vi.fn(async (): Promise<{ call: CallStatus }> => ({ call: { normalized_status: 'busy' } }))
    const { engine, fake } = engineWithFakeSdk({ start: async () => ({ call_id: 1, authorization: 'a', gateway_address: 'g' }), status })
    renderDialer({ engine })
    press('3125550100')
    fireEvent.click(screen.getByRole('button', { name: 'Enable calling' }))
    await settle()
    fireEvent.click(screen.getByRole('button', { name: 'Start call' }))
    await settle()
    expect(screen.getByText('BUSY')).toBeInTheDocument()
    act(() => fake.calls[0].emitState('ended'))
    expect(screen.getByText('Busy')).toHaveAttribute('aria-live', 'polite')
    status.mockResolvedValue({ call: { normalized_status: 'ringing' } })
    fireEvent.click(screen.getByRole('button', { name: 'Start call' }))
    await settle()
    expect(screen.queryByText('Busy')).toBeNull()
  })
})

describe('screen states', () => {
  it.each([
    ['no number', numberStatus({ number: null }), 'Choose an active number before enabling browser calling.'],
    ['telephony down', numberStatus({ telephony: { available: false, message: 'Carrier maintenance until 5 PM.' } }), 'Carrier maintenance until 5 PM.'],
  ])('explains why calling is unavailable with %s', (_case, mine, message) => {
    renderDialer({ mine })
    expect(screen.getByText('Calling is not available yet.')).toBeInTheDocument()
    expect(screen.getByText(message)).toBeInTheDocument()
    expect(screen.queryByRole('group', { name: 'Dial pad' })).toBeNull()
  })

  it('shows placeholders until the number status is loaded', () => {
    renderDialer({ mine: null })
    expect(screen.queryByRole('heading', { name: 'Call' })).toBeNull()
    expect(screen.queryByRole('group', { name: 'Dial pad' })).toBeNull()
  })

  it('prompts for an offered call and answers it', async () => {
    const { engine, fake } = engineWithFakeSdk()
    // The prompt shows even where calling is unavailable.
    renderDialer({ engine, mine: numberStatus({ telephony: { available: false } }) })
    await act(() => engine.enableCalling())
    act(() => void fake.invite({ caller_id_number: '+13125550177' }))
    const prompt = screen.getByRole('alertdialog', { name: 'Incoming call' })
    expect(prompt).toHaveTextContent('+13125550177')
    fireEvent.click(within(prompt).getByRole('button', { name: 'Answer' }))
    await settle()
    expect(screen.queryByRole('alertdialog')).toBeNull()
  })

  it('lists the voice debug log when it is on', async () => {
    const { engine } = engineWithFakeSdk({}, { debugEnabled: true })
    renderDialer({ engine })
    const panel = screen.getByRole('region', { name: 'Voice diagnostics' })
    expect(panel).toHaveTextContent('Waiting for Enable calling.')
    fireEvent.click(screen.getByRole('button', { name: 'Enable calling' }))
    await settle()
    expect(panel).toHaveTextContent('subscriber:ready')
    expect(panel).toHaveTextContent('token:received — relay=unknown')
  })
})
