import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { LONG_HIDDEN_MS, SLEEP_CHECK_MS, onWake, type WakeReason, type WakeSources } from './wake'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

/** A page whose clock, network events, visibility and host resume the test moves by hand. */
function handPage({ host = false } = {}) {
  const target = new EventTarget()
  const doc = Object.assign(new EventTarget(), { visibilityState: 'visible' })
  let resume: (() => void) | undefined
  const sources: WakeSources = {
    now: () => Date.now(),
    target,
    document: doc,
    listenHostResume: host ? async (handler) => ((resume = handler), () => (resume = undefined)) : null,
  }
  const heard: WakeReason[] = []
  return {
    sources,
    heard,
    listener: (reason: WakeReason) => heard.push(reason),
    /** Time passes with timers running. */
    async pass(ms: number) {
      await vi.advanceTimersByTimeAsync(ms)
    },
    /** The machine sleeps: the wall clock jumps while no timer runs. */
    sleep(ms: number) {
      vi.setSystemTime(Date.now() + ms)
    },
    setVisibility(state: 'visible' | 'hidden') {
      doc.visibilityState = state
      doc.dispatchEvent(new Event('visibilitychange'))
    },
    fire: (name: string) => target.dispatchEvent(new Event(name)),
    hostResume: () => resume?.(),
  }
}

describe('sleep', () => {
  it.each<[string, number, WakeReason[]]>([
    ['timers running as usual for an hour', 0, []],
    ['a hidden page whose timers run once a minute', 60_000, []],
    ['a sleep of two minutes', 120_000, ['sleep']],
    ['a sleep of eight hours', 8 * 3600_000, ['sleep']],
  ])('%s', async (_, jump, expected) => {
    const page = handPage()
    const stop = onWake(page.listener, page.sources)
    await page.pass(30 * 60_000)
    page.sleep(jump)
    await page.pass(SLEEP_CHECK_MS)
    await page.pass(30 * 60_000)
    expect(page.heard).toEqual(expected)
    stop()
  })

  it('uses one timer for every listener of the page, until the last one stops', async () => {
    const page = handPage()
    const other: WakeReason[] = []
    const stop = onWake(page.listener, page.sources)
    const stopOther = onWake((reason) => other.push(reason), page.sources)
    expect(vi.getTimerCount()).toBe(1)
    page.sleep(120_000)
    await page.pass(SLEEP_CHECK_MS)
    expect([page.heard, other]).toEqual([['sleep'], ['sleep']])
    stop()
    expect(vi.getTimerCount()).toBe(1)
    page.sleep(120_000)
    await page.pass(SLEEP_CHECK_MS)
    expect([page.heard, other]).toEqual([['sleep'], ['sleep', 'sleep']])
    stopOther()
    expect(vi.getTimerCount()).toBe(0)
  })

  it('uses one timer, and none once stopped', async () => {
    const page = handPage()
    const stop = onWake(page.listener, page.sources)
    expect(vi.getTimerCount()).toBe(1)
    stop()
    expect(vi.getTimerCount()).toBe(0)
    page.sleep(600_000)
    await page.pass(SLEEP_CHECK_MS)
    expect(page.heard).toEqual([])
  })
})

describe('network, visibility and the host', () => {
  it('passes on offline and online', () => {
    const page = handPage()
    const stop = onWake(page.listener, page.sources)
    page.fire('offline')
    page.fire('online')
    stop()
    page.fire('online')
    expect(page.heard).toEqual(['offline', 'online'])
  })

  it.each<[string, number, WakeReason[]]>([
    ['a short look away', 5_000, []],
    ['a long time hidden', LONG_HIDDEN_MS, ['visible']],
  ])('shown again after %s', async (_, hidden, expected) => {
    const page = handPage()
    const stop = onWake(page.listener, page.sources)
    page.setVisibility('hidden')
    await page.pass(hidden)
    page.setVisibility('visible')
    expect(page.heard).toEqual(expected)
    stop()
  })

  it("passes on the host's resume until stopped", async () => {
    const page = handPage({ host: true })
    const stop = onWake(page.listener, page.sources)
    await vi.advanceTimersByTimeAsync(0)
    page.hostResume()
    stop()
    page.hostResume()
    expect(page.heard).toEqual(['resume'])
  })
})
