import { act, fireEvent, screen, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { CallRecord } from '../../core/records'
import { DialerScreen } from '../DialerScreen'
import { createPreviewVoiceEngine } from '../previewVoiceEngine'
import { fakeVoiceService, renderVoice } from '../testing/renderVoice'
import { callKind, durationText } from './callKinds'

const call = (fields: Partial<CallRecord>): CallRecord => ({
  id: 1,
  number_id: 5,
  remote_number: '+13125550177',
  direction: 'outbound',
  duration_seconds: 0,
  provider_status: 'completed',
  started_at: '2025-01-02T10:00:00Z',
  ended_at: '2025-01-02T10:02:05Z',
  ...fields,
})

describe('call kinds', () => {
  it.each([
    [{ direction: 'inbound' as const }, 'Missed', 'red'],
    [{ direction: 'outbound' as const }, 'Not connected', 'red'],
    [{ direction: 'outbound' as const, display_status: 'Busy' }, 'Busy', 'red'],
    [{ direction: 'inbound' as const, duration_seconds: 1 }, 'Incoming', 'green'],
    [{ direction: 'inbound' as const, answered_at: '2025-01-02T10:00:05Z' }, 'Incoming', 'green'],
    [{ direction: 'outbound' as const, duration_seconds: 30 }, 'Outgoing', 'green'],
    [{ direction: 'outbound' as const, duration_seconds: 30, display_status: 'Completed' }, 'Completed', 'green'],
  ])('%j is %s', (fields, label, tone) => {
    expect(callKind(call(fields))).toMatchObject({ label, tone })
  })

  it.each([
    [59, '59s'],
    [60, '1m 0s'],
    [125, '2m 5s'],
    [3725, '62m 5s'],
    [-4, '0s'],
    [undefined, '0s'],
  ])('%s seconds read %s', (seconds, text) => {
    expect(durationText(seconds)).toBe(text)
  })
})

describe('the sheet', () => {
  beforeEach(() => {
    vi.useFakeTimers()
    window.scrollTo = vi.fn()
  })
  afterEach(() => {
    vi.useRealTimers()
  })

  const settle = () => act(() => vi.advanceTimersByTimeAsync(0))
  const open = () => fireEvent.click(screen.getByRole('button', { name: 'Open call history' }))

  function renderWith(service: ReturnType<typeof fakeVoiceService>) {
    return renderVoice(<DialerScreen />, { service, engine: createPreviewVoiceEngine() })
  }

  it('lists calls in the order given and calls one back', async () => {
    const service = fakeVoiceService({
      contacts: [{ id: 9, name: 'Mara Quill', phone_number: '+13125550142', created_at: '2025-01-01T00:00:00Z' }],
      calls: [call({ id: 2, remote_number: '+13125550142', direction: 'inbound', duration_seconds: 125 }), call({ id: 1 })],
    })
    renderWith(service)
    open()
    const dialog = screen.getByRole('dialog', { name: 'Call history' })
    expect(dialog.querySelectorAll('.animate-pulse')).toHaveLength(3)
    await settle()
    const list = within(dialog).getByRole('region', { name: 'Call history list' })
    const rows = within(list).getAllByRole('listitem')
    expect(rows[0]).toHaveTextContent('Mara Quill')
    expect(rows[0]).toHaveTextContent('Incoming')
    expect(rows[0]).toHaveTextContent('Duration 2m 5s')
    expect(rows[1]).toHaveTextContent('Not connected')
    fireEvent.click(within(rows[1]).getByRole('button', { name: 'Call (312) 555-0177' }))
    expect(screen.queryByRole('dialog')).toBeNull()
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('+13125550177')
  })

  it('loads once for reopenings within ten seconds', async () => {
    const service = fakeVoiceService()
    renderWith(service)
    open()
    await settle()
    expect(screen.getByText('No calls yet')).toBeInTheDocument()
    expect(screen.getByText('Completed and missed calls will appear here.')).toBeInTheDocument()
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' })
    expect(screen.queryByRole('dialog')).toBeNull()
    open()
    await settle()
    fireEvent.click(screen.getByRole('button', { name: 'Close call history' }))
    expect(service.voice.history).toHaveBeenCalledTimes(1)
    await act(() => vi.advanceTimersByTimeAsync(10_001))
    open()
    await settle()
    expect(service.voice.history).toHaveBeenCalledTimes(2)
  })

  it('shows a failed load without retrying', async () => {
    const service = fakeVoiceService()
    service.voice.history.mockRejectedValue(new Error('History is unavailable'))
    renderWith(service)
    open()
    await settle()
    expect(screen.getByText('History is unavailable')).toBeInTheDocument()
    expect(service.voice.history).toHaveBeenCalledTimes(1)
  })
})
