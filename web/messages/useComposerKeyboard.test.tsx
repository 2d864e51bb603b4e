import { act, renderHook } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useComposerKeyboard } from './useComposerKeyboard'

// A visual viewport the test resizes by hand, as an on-screen keyboard would.
class FakeViewport extends EventTarget {
  height = 800
  offsetTop = 0
  set(height: number, offsetTop = this.offsetTop) {
    this.height = height
    this.offsetTop = offsetTop
    this.dispatchEvent(new Event('resize'))
  }
}

let viewport: FakeViewport
let input: HTMLTextAreaElement
let other: HTMLInputElement

function define(name: string, value: unknown) {
  Object.defineProperty(window, name, { configurable: true, writable: true, value })
}

beforeEach(() => {
  vi.useFakeTimers()
  viewport = new FakeViewport()
  define('visualViewport', viewport)
  define('innerHeight', 800)
  define('scrollY', 300)
  vi.spyOn(window, 'scrollTo').mockImplementation(() => {})
  document.body.style.position = 'relative'
  input = document.createElement('textarea')
  input.dataset.orvMessageInput = 'true'
  other = document.createElement('input')
  document.body.append(input, other)
})

afterEach(() => {
  vi.useRealTimers()
  input.remove()
  other.remove()
  document.body.removeAttribute('style')
  define('visualViewport', undefined)
})

function track(enabled = true) {
  return renderHook(({ on }) => useComposerKeyboard(on), { initialProps: { on: enabled } })
}

const composing = () => document.body.classList.contains('orv-chat-composing')

describe('composer keyboard tracking', () => {
  it('opens the composing state when the keyboard shrinks the viewport after focus, and restores the page when it closes', () => {
    const { result } = track()
    act(() => input.focus())
    act(() => viewport.set(500))
    expect(result.current).toMatchObject({ height: 500, active: true, keyboardOpen: true })
    expect(composing()).toBe(true)
    expect(document.body.style).toMatchObject({ position: 'fixed', top: '-300px', overflow: 'hidden', width: '100%' })

    // Long past the focus grace the open keyboard alone keeps it composing.
    act(() => vi.advanceTimersByTime(3000))
    expect(result.current.active).toBe(true)

    act(() => viewport.set(800))
    expect(result.current).toMatchObject({ height: 800, active: false, keyboardOpen: false })
    expect(composing()).toBe(false)
    expect(document.body.style.position).toBe('relative')
    expect(document.body.style.top).toBe('')
    expect(window.scrollTo).toHaveBeenLastCalledWith(0, 300)
  })

  it('catches a keyboard that fires no viewport event through the poll', () => {
    const { result } = track()
    act(() => input.focus())
    act(() => {
      viewport.height = 480
      vi.advanceTimersByTime(60)
    })
    expect(result.current).toMatchObject({ height: 480, keyboardOpen: true, active: true })
  })

  it('counts focus alone for about one second and a small shrink never', () => {
    const { result } = track()
    act(() => input.focus())
    expect(result.current.active).toBe(true)
    act(() => viewport.set(700))
    act(() => vi.advanceTimersByTime(900))
    expect(result.current).toMatchObject({ active: true, keyboardOpen: false })
    act(() => vi.advanceTimersByTime(150))
    expect(result.current).toMatchObject({ active: false, keyboardOpen: false, height: 700 })
    expect(composing()).toBe(false)
  })

  it('ignores focus on other fields and ends the grace when the input loses focus', () => {
    const { result } = track()
    act(() => other.focus())
    expect(result.current.active).toBe(false)
    act(() => input.focus())
    expect(result.current.active).toBe(true)
    act(() => other.focus())
    expect(result.current.active).toBe(false)
    expect(composing()).toBe(false)
  })

  it('outside a thread only follows the viewport', () => {
    const { result } = track(false)
    act(() => input.focus())
    act(() => viewport.set(500, 40))
    expect(result.current).toEqual({ height: 500, top: 40, active: false, keyboardOpen: false })
    expect(composing()).toBe(false)
  })

  it('outside a thread takes its first reading at the next frame, then follows the viewport', () => {
    const { result } = track(false)
    expect(result.current).toMatchObject({ height: 800, top: 0 })
    viewport.height = 760
    expect(result.current.height).toBe(800)
    act(() => vi.advanceTimersByTime(20))
    expect(result.current).toMatchObject({ height: 760, active: false, keyboardOpen: false })
    act(() => viewport.set(700, 10))
    expect(result.current).toMatchObject({ height: 700, top: 10 })
  })

  it('in a thread, and on every restart, reads the viewport at once', () => {
    const { result, rerender } = track(true)
    viewport.height = 760
    rerender({ on: false })
    expect(result.current.height).toBe(760)
    viewport.height = 740
    rerender({ on: true })
    expect(result.current.height).toBe(740)
  })

  it('releases the lock when the route stops being a thread or the shell goes away', () => {
    const { result, rerender, unmount } = track()
    act(() => input.focus())
    act(() => viewport.set(500))
    expect(composing()).toBe(true)

    rerender({ on: false })
    expect(composing()).toBe(false)
    expect(result.current.active).toBe(false)

    rerender({ on: true })
    act(() => {
      input.blur()
      input.focus()
    })
    expect(composing()).toBe(true)
    unmount()
    expect(composing()).toBe(false)
    expect(document.body.style.position).toBe('relative')
  })

  it('keeps the published record while nothing in it changes, also when the watcher restarts', () => {
    const { result, rerender } = track()
    const published = result.current
    act(() => viewport.set(800))
    rerender({ on: false })
    rerender({ on: true })
    expect(result.current).toBe(published)
    act(() => viewport.set(790))
    expect(result.current).not.toBe(published)
    expect(result.current.height).toBe(790)
  })

  it('falls back to the window height without a visual viewport', () => {
    define('visualViewport', undefined)
    define('innerHeight', 640)
    const { result } = track()
    expect(result.current).toMatchObject({ height: 640, top: 0 })
  })
})
