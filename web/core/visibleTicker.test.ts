import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { tickWhileVisible } from './visibleTicker'

describe('tickWhileVisible', () => {
  let visibility: DocumentVisibilityState
  const setVisibility = (state: DocumentVisibilityState) => {
    visibility = state
    document.dispatchEvent(new Event('visibilitychange'))
  }
  beforeEach(() => {
    vi.useFakeTimers()
    visibility = 'visible'
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility)
  })
  afterEach(() => {
    vi.useRealTimers()
    vi.restoreAllMocks()
  })

  it('ticks every period in sight, not at all while hidden, and at once when shown again', () => {
    const tick = vi.fn()
    const stop = tickWhileVisible(tick, 1000)
    vi.advanceTimersByTime(3000)
    expect(tick).toHaveBeenCalledTimes(3)

    setVisibility('hidden')
    vi.advanceTimersByTime(60_000)
    expect(tick).toHaveBeenCalledTimes(3)
    expect(vi.getTimerCount()).toBe(0)

    setVisibility('visible')
    expect(tick).toHaveBeenCalledTimes(4)
    vi.advanceTimersByTime(2000)
    expect(tick).toHaveBeenCalledTimes(6)
    stop()
  })

  it('starts paused on a hidden page and keeps one timer however often it is shown', () => {
    visibility = 'hidden'
    const tick = vi.fn()
    const stop = tickWhileVisible(tick, 1000)
    vi.advanceTimersByTime(5000)
    expect(tick).not.toHaveBeenCalled()
    setVisibility('visible')
    setVisibility('visible')
    expect(vi.getTimerCount()).toBe(1)
    vi.advanceTimersByTime(1000)
    expect(tick).toHaveBeenCalledTimes(3)
    stop()
  })

  it('leaves no timer or listener behind once stopped', () => {
    const tick = vi.fn()
    const removed = vi.spyOn(document, 'removeEventListener')
    const stop = tickWhileVisible(tick, 1000)
    stop()
    expect(vi.getTimerCount()).toBe(0)
    expect(removed).toHaveBeenCalledWith('visibilitychange', expect.any(Function))
    setVisibility('hidden')
    setVisibility('visible')
    vi.advanceTimersByTime(5000)
    expect(tick).not.toHaveBeenCalled()
  })
})
