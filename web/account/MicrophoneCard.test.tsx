import { afterEach, describe, expect, it, vi } from 'vitest'
import { render, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { MICROPHONE_CHOICE_KEY, RING_OUTPUT_KEY, type DeviceInfo } from '../voice/engine/devices'
import { MicrophoneCard } from './MicrophoneCard'

const HIDDEN: DeviceInfo[] = [
  { kind: 'audioinput', deviceId: '', label: '' },
  { kind: 'audiooutput', deviceId: '', label: '' },
]
const NAMED: DeviceInfo[] = [
  { kind: 'audioinput', deviceId: 'default', label: 'Default - Desk mic' },
  { kind: 'audioinput', deviceId: 'desk', label: 'Desk mic' },
  { kind: 'audioinput', deviceId: 'headset', label: 'Headset' },
  { kind: 'audiooutput', deviceId: 'default', label: 'Default' },
  { kind: 'audiooutput', deviceId: 'hdmi', label: 'Monitor' },
]

function browserWith(devices: DeviceInfo[] | null, { sinks = true } = {}) {
  // A microphone that never opens: the meter waits, so no audio graph is needed here.
  const getUserMedia = vi.fn(() => new Promise<MediaStream>(() => undefined))
  const media = devices && {
    getUserMedia,
    enumerateDevices: vi.fn(async () => devices),
    addEventListener: vi.fn(),
    removeEventListener: vi.fn(),
  }
  Object.defineProperty(navigator, 'mediaDevices', { value: media ?? undefined, configurable: true })
  if (sinks) Object.defineProperty(HTMLMediaElement.prototype, 'setSinkId', { value: vi.fn(), configurable: true })
  return { getUserMedia }
}

afterEach(() => {
  localStorage.clear()
  Object.defineProperty(navigator, 'mediaDevices', { value: undefined, configurable: true })
  delete (HTMLMediaElement.prototype as { setSinkId?: unknown }).setSinkId
})

const card = () => screen.getByRole('region', { name: 'Microphone and ringer' })
const optionTexts = (name: string) => [...within(card()).getByRole('combobox', { name }).querySelectorAll('option')].map((option) => option.textContent)

describe('the microphone and ringer card', () => {
  it('is not shown where the browser gives no microphone', () => {
    browserWith(null)
    render(<MicrophoneCard className="" />)
    expect(screen.queryByRole('region', { name: 'Microphone and ringer' })).toBeNull()
  })

  it('offers the default and a way to allow before the microphone was allowed, opening nothing unasked', async () => {
    const { getUserMedia } = browserWith(HIDDEN)
    render(<MicrophoneCard className="" />)
    await within(card()).findByRole('button', { name: 'Allow microphone access' })
    expect(optionTexts('Microphone')).toEqual(['Default microphone'])
    expect(getUserMedia).not.toHaveBeenCalled()
    await userEvent.click(within(card()).getByRole('button', { name: 'Allow microphone access' }))
    expect(getUserMedia).toHaveBeenCalledWith({ audio: true, video: false })
  })

  it('lists the named inputs, keeps a choice, and opens the meter on it', async () => {
    const { getUserMedia } = browserWith(NAMED)
    render(<MicrophoneCard className="" />)
    await waitFor(() => expect(optionTexts('Microphone')).toEqual(['Default microphone', 'Desk mic', 'Headset']))
    await userEvent.selectOptions(within(card()).getByRole('combobox', { name: 'Microphone' }), 'headset')
    expect(localStorage.getItem(MICROPHONE_CHOICE_KEY)).toBe('headset')
    await waitFor(() => expect(getUserMedia).toHaveBeenLastCalledWith({ audio: expect.objectContaining({ deviceId: { exact: 'headset' } }), video: false }))
  })

  it.each([
    ['a vanished microphone', MICROPHONE_CHOICE_KEY, 'usb-mic', 'Microphone', 'default'],
    ['a vanished ring output', RING_OUTPUT_KEY, 'bluetooth', 'Ring on', 'call'],
  ])('puts %s back to its default', async (_case, key, stored, name, fallback) => {
    localStorage.setItem(key, stored)
    browserWith(NAMED)
    render(<MicrophoneCard className="" />)
    await waitFor(() => expect(localStorage.getItem(key)).toBeNull())
    expect((within(card()).getByRole('combobox', { name }) as HTMLSelectElement).value).toBe(fallback)
  })

  it.each([
    [true, ['Same as the call', 'System default', 'Monitor']],
    [false, null],
  ])('offers the ring output only where outputs can be chosen (%s)', async (sinks, expected) => {
    browserWith(NAMED, { sinks })
    render(<MicrophoneCard className="" />)
    await waitFor(() => expect(optionTexts('Microphone')).toHaveLength(3))
    if (expected) {
      expect(optionTexts('Ring on')).toEqual(expected)
      await userEvent.selectOptions(within(card()).getByRole('combobox', { name: 'Ring on' }), 'hdmi')
      expect(localStorage.getItem(RING_OUTPUT_KEY)).toBe('hdmi')
    } else {
      expect(within(card()).queryByRole('combobox', { name: 'Ring on' })).toBeNull()
    }
  })
})
