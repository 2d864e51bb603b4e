import { act, fireEvent, screen } from '@testing-library/react'
import { Route, Routes } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { DialerScreen } from '../DialerScreen'
import { createPreviewVoiceEngine } from '../previewVoiceEngine'
import { numberStatus } from '../../core/testing/fixtures'
import { fakeVoiceService, renderVoice } from '../testing/renderVoice'
import { dialKeyAction, dialableCharacters } from './keyboardDialling'

function renderDialer(mine = numberStatus()) {
  const engine = createPreviewVoiceEngine()
  const view = renderVoice(
    <>
      <label>
        Note
        <input aria-label="Note" />
      </label>
      <Routes>
        <Route path="/dialer" element={<DialerScreen />} />
      </Routes>
    </>,
    { service: fakeVoiceService(), engine, mine },
  )
  return { ...view, engine }
}

const dialled = () => sessionStorage.getItem('orv_dialer_number') ?? ''
const type = (keys: string[], target: Element = document.body) => keys.forEach((key) => fireEvent.keyDown(target, { key }))
const paste = (text: string, target: Element = document.body) => fireEvent.paste(target, { clipboardData: { getData: () => text } })

async function settle() {
  await act(() => vi.advanceTimersByTimeAsync(0))
}

beforeEach(() => {
  vi.useFakeTimers()
  window.scrollTo = vi.fn()
  sessionStorage.clear()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('keys and pasted text', () => {
  it.each([
    [{ key: '7', ctrlKey: false, metaKey: false, altKey: false }, { kind: 'press', key: '7' }],
    [{ key: '#', ctrlKey: false, metaKey: false, altKey: false }, { kind: 'press', key: '#' }],
    [{ key: 'Backspace', ctrlKey: false, metaKey: false, altKey: false }, { kind: 'backspace' }],
    [{ key: 'Enter', ctrlKey: false, metaKey: false, altKey: false }, { kind: 'call' }],
    [{ key: 'v', ctrlKey: true, metaKey: false, altKey: false }, null],
    [{ key: '5', ctrlKey: true, metaKey: false, altKey: false }, null],
    [{ key: 'a', ctrlKey: false, metaKey: false, altKey: false }, null],
    [{ key: 'F5', ctrlKey: false, metaKey: false, altKey: false }, null],
  ])('%o means %o', (event, action) => {
    expect(dialKeyAction(event)).toEqual(action)
  })

  it.each([
    ['(312) 555-0142', '', '3125550142'],
    ['+1 312-555-0142', '', '+13125550142'],
    ['+1 312-555-0142', '9', '13125550142'],
    ['ext. *72#', '', '*72#'],
    ['call me', '', ''],
  ])('pasting %j after %j enters %j', (text, before, entered) => {
    expect(dialableCharacters(text, before).join('')).toBe(entered)
  })
})

describe('dialling from the keyboard on the Call screen', () => {
  it('types digits, *, # and a leading +, keeps eleven, and deletes with Backspace', async () => {
    renderDialer()
    type(['+', '3', '1', '2', '+', 'x', '5', '5', '5', '0', '1', '4', '2', '*', '#'])
    await settle()
    expect(dialled()).toBe('+3125550142*')
    type(['Backspace', 'Backspace'])
    await settle()
    expect(dialled()).toBe('+312555014')
    expect(screen.getByRole('status', { name: 'Dialed number' })).not.toHaveTextContent(/^$/)
  })

  it('leaves typing and pasting in a text field alone', async () => {
    renderDialer()
    const note = screen.getByRole('textbox', { name: 'Note' })
    type(['3', '1', 'Backspace'], note)
    paste('(312) 555-0142', note)
    await settle()
    expect(dialled()).toBe('')
  })

  it.each([
    ['(312) 555-0142', '3125550142'],
    ['+1 312-555-0142', '+13125550142'],
    ['+1 (312) 555-0142 555', '+13125550142'],
  ])('pasting %j enters %j', async (text, expected) => {
    renderDialer()
    paste(text)
    await settle()
    expect(dialled()).toBe(expected)
  })

  it('starts the call with Enter only when the main button could', async () => {
    const { engine } = renderDialer()
    const dial = vi.spyOn(engine, 'dial')
    type(['3', '1', '2', '5', '5', '5', '0', '1', '0', '0', 'Enter'])
    await settle()
    expect(dial).not.toHaveBeenCalled()
    expect(screen.getByRole('button', { name: 'Enable calling' })).toBeInTheDocument()

    fireEvent.click(screen.getByRole('button', { name: 'Enable calling' }))
    await settle()
    // Enter on another focused control is that control's own.
    type(['Enter'], screen.getByRole('button', { name: 'Open call history' }))
    await settle()
    expect(dial).not.toHaveBeenCalled()

    type(['Enter'], screen.getByRole('button', { name: 'Dial 5' }))
    await settle()
    expect(dial).toHaveBeenCalledWith('3125550100')
    expect(screen.getByLabelText('Call time')).toBeInTheDocument()
    type(['Enter'])
    await settle()
    expect(dial).toHaveBeenCalledTimes(1)
  })

  it('does nothing while calling is not available', async () => {
    renderDialer(numberStatus({ telephony: { available: false } }))
    type(['3', '1'])
    paste('312')
    await settle()
    expect(dialled()).toBe('')
  })
})
