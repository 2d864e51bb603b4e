import { act, fireEvent, render, screen, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SPEAKER_CHOICE_KEY } from './speakerChoice'
import { SpeakerMenu } from './SpeakerMenu'

const OUTPUTS = [
  { kind: 'audioinput', deviceId: 'mic', label: 'Microphone' },
  { kind: 'audiooutput', deviceId: 'default', label: 'Default - Speakers' },
  { kind: 'audiooutput', deviceId: 'usb-headset', label: 'USB Headset' },
  { kind: 'audiooutput', deviceId: 'hdmi', label: '' },
]

function routableBrowser() {
  Object.defineProperty(HTMLMediaElement.prototype, 'setSinkId', { value: vi.fn(), configurable: true })
  Object.defineProperty(navigator, 'mediaDevices', { value: { enumerateDevices: vi.fn(async () => OUTPUTS) }, configurable: true })
}

afterEach(() => {
  delete (HTMLMediaElement.prototype as { setSinkId?: unknown }).setSinkId
  Object.defineProperty(navigator, 'mediaDevices', { value: undefined, configurable: true })
  localStorage.clear()
})

describe('the speaker list', () => {
  beforeEach(() => localStorage.clear())

  it('is not offered where the browser cannot route a page’s audio', () => {
    render(<SpeakerMenu setOutputDevice={vi.fn()} buttonClassName="" />)
    expect(screen.queryByRole('button', { name: 'Choose speaker' })).toBeNull()
  })

  it('lists the outputs with the remembered one marked, and moves the call to the chosen one', async () => {
    routableBrowser()
    localStorage.setItem(SPEAKER_CHOICE_KEY, 'usb-headset')
    const setOutputDevice = vi.fn(async () => undefined)
    render(<SpeakerMenu setOutputDevice={setOutputDevice} buttonClassName="" />)
    fireEvent.click(screen.getByRole('button', { name: 'Choose speaker' }))
    const list = await screen.findByRole('list', { name: 'Audio outputs' })
    const names = within(list).getAllByRole('button').map((button) => [button.textContent, button.getAttribute('aria-pressed')])
    expect(names).toEqual([
      ['Default - Speakers', 'false'],
      ['USB Headset', 'true'],
      ['Speaker 3', 'false'],
    ])
    fireEvent.click(within(list).getByRole('button', { name: 'Speaker 3' }))
    await act(async () => undefined)
    expect(setOutputDevice).toHaveBeenCalledWith('hdmi')
    expect(screen.queryByRole('dialog', { name: 'Speaker' })).toBeNull()
  })

  it('keeps the list open with the reason when the output cannot be used', async () => {
    routableBrowser()
    const setOutputDevice = vi.fn(async () => {
      throw new DOMException('Requested device not found', 'NotFoundError')
    })
    render(<SpeakerMenu setOutputDevice={setOutputDevice} buttonClassName="" />)
    fireEvent.click(screen.getByRole('button', { name: 'Choose speaker' }))
    fireEvent.click(await screen.findByRole('button', { name: 'USB Headset' }))
    expect(await screen.findByRole('alert')).toHaveTextContent('Requested device not found')
    expect(screen.getByRole('dialog', { name: 'Speaker' })).toBeInTheDocument()
  })
})
