import { act, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { queryKeys } from '../../core/queryKeys'
import { RING_SETTING_KEY, setRingEnabled } from '../../core/ringSetting'
import { engineWithFakeSdk } from '../engine/testing/fakeSdk'
import { fakeVoiceService, renderVoice } from '../testing/renderVoice'
import { IncomingCallAlerts, prepareIncomingCallAlerts } from './IncomingCallAlerts'
import { createRinger, type Ringer } from './ringer'
import { ringSound } from './ringRules'

// A stand-in for the page's audio graph: which oscillators run, and what the ring's gain was told.
class FakeParam {
  value = 0
  events: [number, number][] = []
  setValueAtTime(value: number, time: number) {
    this.events.push([time, value])
  }
}
class FakeNode {
  connected = true
  connect() {}
  disconnect() {
    this.connected = false
  }
}
class FakeOscillator extends FakeNode {
  frequency = new FakeParam()
  started: number | null = null
  stopped: number | null = null
  onended: (() => void) | null = null
  start(when = 0) {
    this.started = when
  }
  stop(when = 0) {
    this.stopped = when
  }
}
class FakeGain extends FakeNode {
  gain = new FakeParam()
}
class FakeAudioContext {
  static made: FakeAudioContext[] = []
  state = 'suspended'
  currentTime = 10
  destination = {}
  oscillators: FakeOscillator[] = []
  gains: FakeGain[] = []
  resume = vi.fn(async () => {
    this.state = 'running'
  })
  suspend = vi.fn(async () => {
    this.state = 'suspended'
  })
  constructor() {
    FakeAudioContext.made.push(this)
  }
  createOscillator() {
    const oscillator = new FakeOscillator()
    this.oscillators.push(oscillator)
    return oscillator
  }
  createGain() {
    const gain = new FakeGain()
    this.gains.push(gain)
    return gain
  }
  sounding() {
    return this.oscillators.filter((oscillator) => oscillator.started !== null && oscillator.stopped === null).map((o) => o.frequency.value)
  }
}

function spyRinger() {
  return { prime: vi.fn<() => void>(), startRing: vi.fn<() => void>(), stopRing: vi.fn<() => void>(), beep: vi.fn<() => void>() } satisfies Ringer
}

beforeEach(() => {
  vi.useFakeTimers()
  FakeAudioContext.made = []
  vi.stubGlobal('AudioContext', FakeAudioContext)
  localStorage.clear()
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('when to ring', () => {
  it.each([
    [{ offered: true, onCall: false, enabled: true }, 'ring'],
    [{ offered: true, onCall: true, enabled: true }, 'call-waiting'],
    [{ offered: true, onCall: false, enabled: false }, 'silent'],
    [{ offered: true, onCall: true, enabled: false }, 'silent'],
    [{ offered: false, onCall: true, enabled: true }, 'silent'],
    [{ offered: false, onCall: false, enabled: true }, 'silent'],
  ])('%o gives %s', (situation, sound) => {
    expect(ringSound(situation)).toBe(sound)
  })
})

describe('the ringer', () => {
  it('rings two tones in a two-seconds-on, four-off cadence until stopped, once however often started', () => {
    const ringer = createRinger()
    ringer.startRing()
    ringer.startRing()
    const [ctx] = FakeAudioContext.made
    expect(ctx.resume).toHaveBeenCalled()
    expect(ctx.sounding().sort()).toEqual([440, 480])
    expect(ctx.gains[0].gain.events.slice(0, 5)).toEqual([
      [10, 0],
      [10, 0.12],
      [12, 0],
      [16, 0.12],
      [18, 0],
    ])
    ringer.stopRing()
    expect(ctx.sounding()).toEqual([])
    expect(ctx.gains[0].connected).toBe(false)
    ringer.startRing()
    expect(FakeAudioContext.made).toHaveLength(1)
    expect(ctx.sounding().sort()).toEqual([440, 480])
  })

  it('beeps once, briefly', () => {
    const ringer = createRinger()
    ringer.beep()
    const [ctx] = FakeAudioContext.made
    expect(ctx.oscillators.map((o) => [o.frequency.value, o.started, o.stopped])).toEqual([[440, 10, 10.3]])
  })

  it('lets the audio rest between sounds, once primed and after each ring and beep, and wakes it for the next', async () => {
    const ringer = createRinger()
    ringer.prime()
    const [ctx] = FakeAudioContext.made
    await vi.waitFor(() => expect(ctx.state).toBe('suspended'))
    expect(ctx.resume).toHaveBeenCalledTimes(1)

    ringer.startRing()
    await vi.waitFor(() => expect(ctx.state).toBe('running'))
    ringer.stopRing()
    await vi.waitFor(() => expect(ctx.state).toBe('suspended'))

    ringer.beep()
    await vi.waitFor(() => expect(ctx.state).toBe('running'))
    ctx.oscillators.at(-1)!.onended?.()
    await vi.waitFor(() => expect(ctx.state).toBe('suspended'))
    expect(ctx.suspend).toHaveBeenCalledTimes(3)
  })

  it('rings when a ring starts while the rest after the last sound is still under way', async () => {
    const ringer = createRinger()
    ringer.startRing()
    await vi.waitFor(() => expect(ctx().state).toBe('running'))
    ringer.stopRing()
    ringer.startRing()
    await vi.waitFor(() => expect(ctx().resume).toHaveBeenCalledTimes(2))
    expect(ctx().state).toBe('running')
    expect(ctx().sounding().sort()).toEqual([440, 480])
    function ctx() {
      return FakeAudioContext.made[0]
    }
  })

  it('stays silent where the browser has no Web Audio', () => {
    vi.stubGlobal('AudioContext', undefined)
    const ringer = createRinger()
    expect(() => {
      ringer.startRing()
      ringer.beep()
      ringer.stopRing()
    }).not.toThrow()
  })
})

async function offeredCall(options: { incomingStatus?: () => Promise<{ ringing: boolean }> } = {}) {
  const incomingStatus = vi.fn(options.incomingStatus ?? (async () => ({ ringing: true })))
  const { engine, fake } = engineWithFakeSdk({ incomingStatus, declineIncoming: vi.fn(async () => undefined), start: vi.fn(async () => ({ call_id: 9, authorization: 'a', gateway_address: 'g' })) })
  await engine.enableCalling()
  const ringer = spyRinger()
  const service = fakeVoiceService()
  const view = renderVoice(<IncomingCallAlerts ringer={ringer} />, { service, engine })
  return { engine, fake, ringer, incomingStatus, view }
}

describe('ringing for an offered call', () => {
  it.each([
    ['answered', async ({ engine }: Awaited<ReturnType<typeof offeredCall>>) => engine.answer()],
    ['declined', async ({ engine }: Awaited<ReturnType<typeof offeredCall>>) => engine.reject()],
    [
      'withdrawn by the caller',
      async ({ incomingStatus }: Awaited<ReturnType<typeof offeredCall>>) => {
        incomingStatus.mockResolvedValue({ ringing: false })
        await vi.advanceTimersByTimeAsync(1000)
      },
    ],
    ['refused after 30 s', async () => vi.advanceTimersByTimeAsync(30_000)],
  ])('rings from the offer and stops once it is %s', async (_outcome, end) => {
    const setup = await offeredCall()
    expect(setup.ringer.startRing).not.toHaveBeenCalled()
    await act(async () => void setup.fake.invite())
    expect(setup.ringer.startRing).toHaveBeenCalledTimes(1)
    await act(async () => {
      await vi.advanceTimersByTimeAsync(5000)
    })
    expect(setup.ringer.stopRing).not.toHaveBeenCalled()
    await act(async () => {
      await end(setup)
    })
    expect(setup.engine.getState().incomingCall).toBeNull()
    expect(setup.ringer.stopRing).toHaveBeenCalledTimes(1)
    expect(setup.ringer.startRing).toHaveBeenCalledTimes(1)
    expect(setup.ringer.beep).not.toHaveBeenCalled()
  })

  it('beeps instead of ringing when the member is already on a call', async () => {
    const setup = await offeredCall()
    await act(async () => void (await setup.engine.dial('3125550100')))
    await act(async () => void setup.fake.invite())
    expect(setup.ringer.beep).toHaveBeenCalledTimes(1)
    expect(setup.ringer.startRing).not.toHaveBeenCalled()
  })

  it('stays silent with "Ring for incoming calls" off, and rings when it is switched back on', async () => {
    localStorage.setItem(RING_SETTING_KEY, 'off')
    const setup = await offeredCall()
    await act(async () => void setup.fake.invite())
    expect(setup.ringer.startRing).not.toHaveBeenCalled()
    act(() => setRingEnabled(true))
    expect(setup.ringer.startRing).toHaveBeenCalledTimes(1)
    act(() => setRingEnabled(false))
    expect(setup.ringer.stopRing).toHaveBeenCalledTimes(1)
    expect(localStorage.getItem(RING_SETTING_KEY)).toBe('off')
  })
})

class FakeNotification {
  static permission: NotificationPermission = 'granted'
  static shown: FakeNotification[] = []
  static requestPermission = vi.fn(async () => FakeNotification.permission)
  onclick: (() => void) | null = null
  close = vi.fn()
  constructor(
    readonly title: string,
    readonly options: NotificationOptions,
  ) {
    FakeNotification.shown.push(this)
  }
}

describe('the incoming-call notification', () => {
  beforeEach(() => {
    FakeNotification.shown = []
    FakeNotification.permission = 'granted'
    FakeNotification.requestPermission.mockClear()
    vi.stubGlobal('Notification', FakeNotification)
  })

  it('is shown with the contact name while the window is out of focus; a click brings it forward on the dialer', async () => {
    vi.spyOn(document, 'hasFocus').mockReturnValue(false)
    const focus = vi.spyOn(window, 'focus').mockImplementation(() => undefined)
    const setup = await offeredCall()
    setup.view.queryClient.setQueryData(queryKeys.contacts(), [{ id: 1, name: 'Mara Quill', phone_number: '+13125550177', created_at: '' }])
    await act(async () => void setup.fake.invite({ caller_id_number: '+13125550177' }))
    expect(FakeNotification.shown.map((n) => [n.title, n.options.body])).toEqual([['Incoming call', 'Mara Quill']])
    act(() => FakeNotification.shown[0].onclick?.())
    expect(focus).toHaveBeenCalled()
    expect(screen.getByTestId('location')).toHaveTextContent('/dialer')
    expect(FakeNotification.shown[0].close).toHaveBeenCalled()
  })

  it('waits until the member looks away, and is taken down when the offer ends', async () => {
    const hasFocus = vi.spyOn(document, 'hasFocus').mockReturnValue(true)
    const setup = await offeredCall()
    await act(async () => void setup.fake.invite({ caller_id_number: '+13125550188' }))
    expect(FakeNotification.shown).toHaveLength(0)
    hasFocus.mockReturnValue(false)
    act(() => void window.dispatchEvent(new Event('blur')))
    act(() => void window.dispatchEvent(new Event('blur')))
    expect(FakeNotification.shown.map((n) => n.options.body)).toEqual(['(312) 555-0188'])
    await act(async () => setup.engine.reject())
    expect(FakeNotification.shown[0].close).toHaveBeenCalled()
  })

  it('is never shown without permission, and permission is asked only by enabling calling', async () => {
    FakeNotification.permission = 'default'
    vi.spyOn(document, 'hasFocus').mockReturnValue(false)
    const setup = await offeredCall()
    await act(async () => void setup.fake.invite())
    expect(FakeNotification.shown).toHaveLength(0)
    expect(FakeNotification.requestPermission).not.toHaveBeenCalled()
    const ringer = spyRinger()
    prepareIncomingCallAlerts(ringer)
    expect(FakeNotification.requestPermission).toHaveBeenCalledTimes(1)
    expect(ringer.prime).toHaveBeenCalled()
    FakeNotification.permission = 'denied'
    prepareIncomingCallAlerts(ringer)
    expect(FakeNotification.requestPermission).toHaveBeenCalledTimes(1)
  })
})
