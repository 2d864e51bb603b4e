import { act, fireEvent, screen, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { Voicemail } from '../core/records'
import { createPreviewVoiceEngine } from './previewVoiceEngine'
import { fakeVoiceService, renderVoice } from './testing/renderVoice'
import { VoicemailScreen } from './VoicemailScreen'

const UNREAD: Voicemail = { id: 11, remote_number: '+13125550177', received_at: '2025-01-02 15:04', duration_seconds: 42, read_at: null }
const READ: Voicemail = { id: 12, remote_number: '+13125550188', received_at: 'soon', duration_seconds: 7, read_at: '2025-01-02T16:00:00Z' }

let play: ReturnType<typeof vi.spyOn>
let pause: ReturnType<typeof vi.spyOn>

function renderScreen(service = fakeVoiceService({ voicemails: [UNREAD, READ] })) {
  const view = renderVoice(<VoicemailScreen />, { service, engine: createPreviewVoiceEngine(), url: '/voicemail' })
  return { ...view, service }
}

async function settle() {
  await act(() => vi.advanceTimersByTimeAsync(0))
}

const row = (number: string) => screen.getByText(number).closest('li') as HTMLElement

beforeEach(() => {
  vi.useFakeTimers()
  play = vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined)
  pause = vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined)
  URL.revokeObjectURL = vi.fn()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('the list', () => {
  it('shows each voicemail with its time, length and unread mark', async () => {
    renderScreen()
    await settle()
    expect(screen.getByText('Mailbox')).toBeInTheDocument()
    expect(screen.getByRole('heading', { name: 'Voicemail' })).toBeInTheDocument()
    const unread = row('(312) 555-0177')
    expect(unread).toHaveTextContent('42s')
    expect(within(unread).getByTitle('Unread')).toBeInTheDocument()
    expect(unread.className).toContain('border-orv-green')
    const read = row('(312) 555-0188')
    expect(read).toHaveTextContent('Time unavailable · 7s')
    expect(within(read).queryByTitle('Unread')).toBeNull()
  })

  it.each([
    ['empty', async () => ({ voicemails: [], unread: 0 }), 'No voicemail yet'],
    ['failed', async () => Promise.reject(new Error('Mailbox offline')), 'Mailbox offline'],
  ])('shows a %s list', async (_case, list, text) => {
    const service = fakeVoiceService()
    service.voicemails.list.mockImplementation(list as never)
    renderScreen(service)
    await settle()
    expect(screen.getByText(text)).toBeInTheDocument()
  })

  it('reloads every 30 seconds while the page is shown', async () => {
    const { service } = renderScreen()
    await settle()
    await act(() => vi.advanceTimersByTimeAsync(30_000))
    expect(service.voicemails.list).toHaveBeenCalledTimes(2)
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden')
    act(() => void document.dispatchEvent(new Event('visibilitychange')))
    await act(() => vi.advanceTimersByTimeAsync(90_000))
    expect(service.voicemails.list).toHaveBeenCalledTimes(2)
    visibility.mockRestore()
  })

  it('keeps no timer of its own while the page is hidden, and reloads again once shown', async () => {
    const { service } = renderScreen()
    await settle()
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden')
    act(() => void document.dispatchEvent(new Event('visibilitychange')))
    // The cache's one-off timers (freshness, clean-up) run out; nothing comes back to wake the page.
    await act(() => vi.advanceTimersByTimeAsync(10 * 60_000))
    expect(vi.getTimerCount()).toBe(0)
    visibility.mockRestore()
    act(() => void document.dispatchEvent(new Event('visibilitychange')))
    await act(() => vi.advanceTimersByTimeAsync(30_000))
    expect(service.voicemails.list).toHaveBeenCalledTimes(2)
  })
})

describe('playing', () => {
  it('plays an unread voicemail, marks it read and reloads the list', async () => {
    const service = fakeVoiceService({ voicemails: [UNREAD, READ] })
    service.voicemails.list.mockResolvedValueOnce({ voicemails: [UNREAD, READ], unread: 1 })
    service.voicemails.list.mockResolvedValue({ voicemails: [{ ...UNREAD, read_at: '2025-01-02T16:10:00Z' }, READ], unread: 0 })
    renderScreen(service)
    await settle()
    fireEvent.click(within(row('(312) 555-0177')).getByRole('button', { name: 'Play voicemail' }))
    await settle()
    expect(service.voicemails.audio).toHaveBeenCalledWith(11)
    expect(play).toHaveBeenCalled()
    expect(service.voicemails.markRead).toHaveBeenCalledWith(11)
    expect(service.voicemails.list).toHaveBeenCalledTimes(2)
    const played = row('(312) 555-0177')
    expect(within(played).getByRole('button', { name: 'Pause voicemail' })).toBeInTheDocument()
    expect(within(played).queryByTitle('Unread')).toBeNull()
    expect(played.className).not.toContain('border-orv-green')
  })

  it('keeps one player: a second voicemail stops the first, and a read one is not marked', async () => {
    const { service } = renderScreen()
    await settle()
    fireEvent.click(within(row('(312) 555-0177')).getByRole('button', { name: 'Play voicemail' }))
    await settle()
    fireEvent.click(within(row('(312) 555-0188')).getByRole('button', { name: 'Play voicemail' }))
    await settle()
    expect(pause).toHaveBeenCalledTimes(1)
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:voicemail-11')
    expect(screen.getAllByRole('button', { name: 'Pause voicemail' })).toHaveLength(1)
    expect(within(row('(312) 555-0188')).getByRole('button', { name: 'Pause voicemail' })).toBeInTheDocument()
    expect(service.voicemails.markRead).toHaveBeenCalledTimes(1)

    fireEvent.click(within(row('(312) 555-0188')).getByRole('button', { name: 'Pause voicemail' }))
    expect(pause).toHaveBeenCalledTimes(2)
    fireEvent.click(within(row('(312) 555-0188')).getByRole('button', { name: 'Play voicemail' }))
    await settle()
    expect(service.voicemails.audio).toHaveBeenCalledTimes(3)
  })

  it.each([
    ['the recording is unavailable', 'audio'],
    ['the browser refuses playback', 'play'],
  ])('shows nothing when %s', async (_case, failing) => {
    const service = fakeVoiceService({ voicemails: [UNREAD] })
    if (failing === 'audio') service.voicemails.audio.mockRejectedValue(new Error('Recording is unavailable'))
    else play.mockRejectedValue(new Error('NotAllowedError'))
    renderScreen(service)
    await settle()
    fireEvent.click(screen.getByRole('button', { name: 'Play voicemail' }))
    await settle()
    expect(screen.getByRole('button', { name: 'Play voicemail' })).toBeInTheDocument()
    expect(screen.queryByText('Recording is unavailable')).toBeNull()
    expect(service.voicemails.markRead).not.toHaveBeenCalled()
  })

  it('pauses and lets go of the recording when the screen is left', async () => {
    const { unmount } = renderScreen()
    await settle()
    fireEvent.click(within(row('(312) 555-0188')).getByRole('button', { name: 'Play voicemail' }))
    await settle()
    unmount()
    expect(pause).toHaveBeenCalled()
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:voicemail-12')
  })
})

it('disables every delete button while one delete runs, then reloads', async () => {
  const service = fakeVoiceService({ voicemails: [UNREAD, READ] })
  let finish!: () => void
  service.voicemails.remove.mockImplementation(() => new Promise((resolve) => (finish = () => resolve({ ok: true }))))
  renderScreen(service)
  await settle()
  fireEvent.click(within(row('(312) 555-0177')).getByRole('button', { name: 'Delete voicemail' }))
  await settle()
  expect(service.voicemails.remove).toHaveBeenCalledWith(11)
  screen.getAllByRole('button', { name: 'Delete voicemail' }).forEach((button) => expect(button).toBeDisabled())
  await act(async () => finish())
  await settle()
  screen.getAllByRole('button', { name: 'Delete voicemail' }).forEach((button) => expect(button).toBeEnabled())
  expect(service.voicemails.list).toHaveBeenCalledTimes(2)
})
