import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { engineWithFakeSdk } from '../engine/testing/fakeSdk'
import { createPreviewVoiceEngine } from '../previewVoiceEngine'
import type { VoiceEngine } from '../voiceState'
import { ACTIVE_CALL_SURFACE_KEY, createCallSurface, statusLabel, type CallSurfaceSnapshot } from './callSurface'

const START = Date.UTC(2025, 0, 2, 10, 0, 0)

/** The engine's states flow into the surface as the publisher feeds them, on a fixed route. */
function wire(engine: VoiceEngine, route = '/dialer?tab=1#keys') {
  const published: (CallSurfaceSnapshot | null)[] = []
  const host = { publish: vi.fn(async (snapshot: CallSurfaceSnapshot | null) => void published.push(snapshot)) }
  const surface = createCallSurface({ host })
  const location = { route }
  const feed = () => surface.update(engine.getState(), location.route)
  engine.subscribe(feed)
  feed()
  return { surface, published, host, location }
}

function apiEngine(start = vi.fn(async () => ({ call_id: 'svc-9', authorization: 'a', gateway_address: 'g' }))) {
  return engineWithFakeSdk({
    start,
    status: async () => ({ call: { normalized_status: 'queued' } }),
    incomingStatus: async () => ({ ringing: true }),
  })
}

beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(START)
})
afterEach(() => {
  vi.useRealTimers()
})

describe('publishing an outbound call', () => {
  it('never shows or publishes a dial that the service refuses', async () => {
    const { engine } = apiEngine(vi.fn().mockRejectedValue(new Error('Number blocked')))
    const { surface, host } = wire(engine)
    await expect(engine.dial('3125550100')).rejects.toThrow('Number blocked')
    expect(surface.current()).toBeNull()
    expect(host.publish).not.toHaveBeenCalled()
  })

  it('shows the call at once, publishes from "ringing" on, and null exactly once at the end', async () => {
    const { engine, fake } = apiEngine()
    const { surface, published, location } = wire(engine)
    await engine.dial('3125550100')
    expect(surface.current()).toMatchObject({ id: 'svc-9', status: 'connecting', direction: 'outgoing', remoteNumber: '+13125550100' })
    expect(JSON.parse(localStorage.getItem(ACTIVE_CALL_SURFACE_KEY)!)).toEqual(surface.current())
    expect(published).toEqual([])

    vi.setSystemTime(START + 4000)
    fake.calls[0].emitState('ringing')
    expect(published).toHaveLength(1)
    expect(published[0]).toEqual({
      id: 'svc-9',
      direction: 'outgoing',
      remoteNumber: '+13125550100',
      status: 'ringing',
      statusLabel: 'Ringing',
      muted: false,
      startedAt: START,
      originRoute: '/dialer?tab=1#keys',
      alwaysOnTop: false,
    })

    location.route = '/messages'
    await engine.toggleMute()
    expect(published.at(-1)).toMatchObject({ muted: true, originRoute: '/dialer?tab=1#keys' })

    fake.calls[0].emitState('ended')
    fake.calls[0].fire('destroy')
    // Later updates without a call (a route change, say) publish nothing more.
    surface.update(engine.getState(), '/contacts')
    expect(published.filter((s) => s === null)).toHaveLength(1)
    expect(published.at(-1)).toBeNull()
    expect(localStorage.getItem(ACTIVE_CALL_SURFACE_KEY)).toBeNull()
    expect(surface.current()).toBeNull()
  })

  it('publishes nothing for a call that ends while still connecting', async () => {
    const { engine, fake } = apiEngine()
    const { host, surface } = wire(engine)
    await engine.dial('3125550100')
    fake.calls[0].fire('call.left')
    expect(surface.current()).toBeNull()
    expect(host.publish).not.toHaveBeenCalled()
  })

  it('pins the current call at once, before publishing began, and keeps the pin for later updates', async () => {
    const { engine, fake } = apiEngine()
    const { surface, published } = wire(engine)
    surface.setAlwaysOnTop(true)
    expect(published).toEqual([])
    await engine.dial('3125550100')
    surface.setAlwaysOnTop(true)
    expect(published.at(-1)).toMatchObject({ alwaysOnTop: true, status: 'connecting' })
    expect(JSON.parse(localStorage.getItem(ACTIVE_CALL_SURFACE_KEY)!).alwaysOnTop).toBe(true)
    fake.calls[0].emitState('ringing')
    expect(published.at(-1)).toMatchObject({ alwaysOnTop: true, status: 'ringing' })
    await engine.hangup()
    expect(published.at(-1)).toBeNull()
  })

  it('keeps the dock and storage current when the host refuses an update', async () => {
    const engine = createPreviewVoiceEngine()
    const host = { publish: vi.fn().mockRejectedValue(new Error('call surface state unavailable')) }
    const surface = createCallSurface({ host })
    await engine.dial('3125550100')
    await vi.advanceTimersByTimeAsync(650)
    surface.update(engine.getState(), '/dialer')
    await vi.advanceTimersByTimeAsync(0)
    expect(host.publish).toHaveBeenCalledTimes(1)
    expect(surface.current()?.status).toBe('connected')
    expect(JSON.parse(localStorage.getItem(ACTIVE_CALL_SURFACE_KEY)!).status).toBe('connected')
  })
})

describe('publishing an inbound call', () => {
  it('publishes the offer at once and keeps its id and start once answered', async () => {
    const { engine, fake } = apiEngine()
    await engine.enableCalling()
    const { surface, published } = wire(engine, '/contacts')
    const invite = fake.invite({ callID: 'prov-77', caller_id_number: '+13125550177' })
    expect(published[0]).toMatchObject({ id: 'prov-77', direction: 'incoming', status: 'incoming', statusLabel: 'Incoming', remoteNumber: '+13125550177', startedAt: START })

    vi.setSystemTime(START + 3000)
    await engine.answer()
    invite.call.emitState('active')
    expect(published.map((s) => s && [s.direction, s.status])).toEqual([
      ['incoming', 'incoming'],
      ['outgoing', 'connecting'],
      ['outgoing', 'connected'],
    ])
    expect(surface.current()).toMatchObject({ id: 'prov-77', startedAt: START, remoteNumber: '+13125550177', originRoute: '/contacts' })
  })

  it('offers a second call with Answer and Decline during a connected one, and shows the connected call again once it is declined', async () => {
    const { engine, fake } = apiEngine()
    await engine.enableCalling()
    const { published } = wire(engine)
    const first = fake.invite({ callID: 'prov-77', caller_id_number: '+13125550177' })
    await engine.answer()
    first.call.emitState('active')
    fake.invite({ callID: 'prov-88', caller_id_number: '+13125550188' })
    // The call-control window shows Answer and Decline for exactly this combination.
    expect(published.at(-1)).toMatchObject({ id: 'prov-88', direction: 'incoming', status: 'incoming', remoteNumber: '+13125550188' })
    await engine.reject()
    expect(published.at(-1)).toMatchObject({ id: 'prov-77', direction: 'outgoing', status: 'connected', statusLabel: 'Connected', remoteNumber: '+13125550177' })
    expect(published).not.toContain(null)
  })
})

describe('a preview call', () => {
  it('is identified by its preview id and connects after 650 ms', async () => {
    const engine = createPreviewVoiceEngine()
    const { surface, published } = wire(engine)
    await engine.dial('312-555-0100')
    expect(surface.current()?.id).toBe(`preview-${START}`)
    await vi.advanceTimersByTimeAsync(649)
    expect(surface.current()?.status).toBe('connecting')
    await vi.advanceTimersByTimeAsync(1)
    expect(published.at(-1)).toMatchObject({ status: 'connected', remoteNumber: '+13125550100' })
  })
})

describe('start-up', () => {
  it.each([
    ['a stored snapshot', JSON.stringify({ originRoute: '/messages/%2B1312', startedAt: START - 60_000 }), '/messages/%2B1312', START - 60_000],
    ['text that is not JSON', '{not json', '/dialer', START],
    ['JSON of another shape', '"call"', '/dialer', START],
  ])('keeps the origin and start of %s for the call in progress', async (_case, stored, origin, startedAt) => {
    localStorage.setItem(ACTIVE_CALL_SURFACE_KEY, stored)
    const engine = createPreviewVoiceEngine()
    await engine.dial('3125550100')
    const surface = createCallSurface({ host: null })
    surface.update(engine.getState(), '/dialer')
    expect(surface.current()).toMatchObject({ originRoute: origin, startedAt })
  })

  it('forgets a stored call when the first update finds none', () => {
    localStorage.setItem(ACTIVE_CALL_SURFACE_KEY, JSON.stringify({ originRoute: '/old', startedAt: 1 }))
    const surface = createCallSurface({ host: null })
    surface.update(createPreviewVoiceEngine().getState(), '/dialer')
    expect(localStorage.getItem(ACTIVE_CALL_SURFACE_KEY)).toBeNull()
  })
})

it.each([
  ['incoming', 'Incoming'],
  ['registering', 'Getting ready'],
  ['lost', 'Call lost: the connection dropped'],
  ['ready', 'Ready'],
  ['could not connect', 'Could Not Connect'],
  ['voicemail reached', 'Voicemail Reached'],
])('labels the status %s as %s', (status, label) => {
  expect(statusLabel(status)).toBe(label)
})
