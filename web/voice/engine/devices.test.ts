import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  DEFAULT_INPUT,
  MICROPHONE_CHOICE_KEY,
  SAME_AS_CALL,
  callAudio,
  choiceAfterChange,
  microphoneOptions,
  microphoneSource,
  onMicrophoneFallback,
  outputOptions,
  ringOutputDevice,
  storedChoice,
  switchedCallAudio,
  type DeviceInfo,
} from './devices'
import { followMicrophoneChoice } from './microphoneSwitch'
import { FakeCall, deferred, memoryMicrophone } from './testing/fakeSdk'

const input = (deviceId: string, label = ''): DeviceInfo => ({ kind: 'audioinput', deviceId, label })
const output = (deviceId: string, label = ''): DeviceInfo => ({ kind: 'audiooutput', deviceId, label })

// What the browser lists before and after the member allowed a microphone.
const HIDDEN = [input(''), output('')]
const NAMED = [input('default', 'Default - Desk mic'), input('desk', 'Desk mic'), input('headset', 'Headset'), output('default', 'Default'), output('hdmi', 'Monitor')]

describe('what a stored choice becomes when the devices change', () => {
  it.each([
    ['the default microphone, with nothing listed', DEFAULT_INPUT, [], 'audioinput', DEFAULT_INPUT, { choice: DEFAULT_INPUT, fellBack: false }],
    ['a microphone that is still there', 'headset', NAMED, 'audioinput', DEFAULT_INPUT, { choice: 'headset', fellBack: false }],
    ['a microphone that went away', 'usb-mic', NAMED, 'audioinput', DEFAULT_INPUT, { choice: DEFAULT_INPUT, fellBack: true }],
    ['a microphone while the browser hides the ids', 'headset', HIDDEN, 'audioinput', DEFAULT_INPUT, { choice: 'headset', fellBack: false }],
    ['a microphone while the browser lists nothing', 'headset', [], 'audioinput', DEFAULT_INPUT, { choice: 'headset', fellBack: false }],
    ['a microphone whose id is now an output', 'hdmi', NAMED, 'audioinput', DEFAULT_INPUT, { choice: DEFAULT_INPUT, fellBack: true }],
    ['"Same as the call" for the ring', SAME_AS_CALL, NAMED, 'audiooutput', SAME_AS_CALL, { choice: SAME_AS_CALL, fellBack: false }],
    ['a ring output that is still there', 'hdmi', NAMED, 'audiooutput', SAME_AS_CALL, { choice: 'hdmi', fellBack: false }],
    ['a ring output that went away', 'bluetooth', NAMED, 'audiooutput', SAME_AS_CALL, { choice: SAME_AS_CALL, fellBack: true }],
  ] as const)('%s', (_case, stored, devices, kind, fallback, expected) => {
    expect(choiceAfterChange(stored, devices, kind, fallback)).toEqual(expected)
  })
})

describe('the devices offered', () => {
  it.each([
    ['before the microphone was allowed', HIDDEN, { named: false, inputs: [] }],
    [
      'once allowed, the browser\'s own default left to the default option',
      NAMED,
      { named: true, inputs: [{ deviceId: 'desk', label: 'Desk mic' }, { deviceId: 'headset', label: 'Headset' }] },
    ],
    ['an unnamed input by its place', [input('a', 'Named'), input('b')], { named: true, inputs: [{ deviceId: 'a', label: 'Named' }, { deviceId: 'b', label: 'Microphone 2' }] }],
  ])('microphones %s', (_case, devices, expected) => {
    expect(microphoneOptions(devices)).toEqual(expected)
  })

  it('offers the outputs with the system default by that name', () => {
    expect(outputOptions([...NAMED, output('')])).toEqual([
      { deviceId: 'default', label: 'System default' },
      { deviceId: 'hdmi', label: 'Monitor' },
    ])
  })
})

describe('what a call asks for and where the ring sounds', () => {
  it.each([
    [DEFAULT_INPUT, true, { echoCancellation: true, noiseSuppression: true, autoGainControl: true }],
    [
      'headset',
      { echoCancellation: true, noiseSuppression: true, autoGainControl: true, deviceId: { exact: 'headset' } },
      { echoCancellation: true, noiseSuppression: true, autoGainControl: true, deviceId: { exact: 'headset' } },
    ],
  ])('the microphone "%s" is asked for as such, at the start and in a switch', (choice, atStart, inSwitch) => {
    expect(callAudio(choice)).toEqual(atStart)
    expect(switchedCallAudio(choice)).toEqual(inSwitch)
  })

  it.each([
    [SAME_AS_CALL, 'default', 'default'],
    [SAME_AS_CALL, 'headphones', 'headphones'],
    ['hdmi', 'headphones', 'hdmi'],
    ['hdmi', 'default', 'hdmi'],
  ])('ring choice %s with the call on %s rings on %s', (ring, speaker, expected) => {
    expect(ringOutputDevice(ring, speaker)).toBe(expected)
  })
})

describe('the stored choice', () => {
  afterEach(() => localStorage.clear())

  it('keeps a choice in local storage, removes the default and tells its listeners', () => {
    const store = storedChoice(MICROPHONE_CHOICE_KEY, DEFAULT_INPUT)
    const heard = vi.fn()
    const stop = store.subscribe(heard)
    expect(store.read()).toBe(DEFAULT_INPUT)
    store.write('headset')
    expect(localStorage.getItem(MICROPHONE_CHOICE_KEY)).toBe('headset')
    expect(storedChoice(MICROPHONE_CHOICE_KEY, DEFAULT_INPUT).read()).toBe('headset')
    store.write(DEFAULT_INPUT)
    expect(localStorage.getItem(MICROPHONE_CHOICE_KEY)).toBeNull()
    expect(heard).toHaveBeenCalledTimes(2)
    stop()
    store.write('desk')
    expect(heard).toHaveBeenCalledTimes(2)
  })

  it('hears a choice made in another tab', () => {
    const store = storedChoice(MICROPHONE_CHOICE_KEY, DEFAULT_INPUT)
    const heard = vi.fn()
    const stop = store.subscribe(heard)
    localStorage.setItem(MICROPHONE_CHOICE_KEY, 'desk')
    window.dispatchEvent(new StorageEvent('storage', { key: MICROPHONE_CHOICE_KEY }))
    window.dispatchEvent(new StorageEvent('storage', { key: 'orv_other' }))
    expect(heard).toHaveBeenCalledTimes(1)
    stop()
  })
})

describe('settling the microphone for the next call', () => {
  it('puts a vanished microphone back to the default and says so once', async () => {
    const mic = memoryMicrophone('usb-mic', [...NAMED])
    const fellBack = vi.fn()
    const stop = onMicrophoneFallback(fellBack)
    expect(await mic.source.settle()).toBe(DEFAULT_INPUT)
    expect(mic.store.value()).toBe(DEFAULT_INPUT)
    expect(await mic.source.settle()).toBe(DEFAULT_INPUT)
    expect(fellBack).toHaveBeenCalledTimes(1)
    stop()
  })

  it('keeps a microphone that is there, and one the browser cannot list', async () => {
    const fellBack = vi.fn()
    const stop = onMicrophoneFallback(fellBack)
    expect(await memoryMicrophone('headset', [...NAMED]).source.settle()).toBe('headset')
    expect(await memoryMicrophone('headset', [...HIDDEN]).source.settle()).toBe('headset')
    const { store } = memoryMicrophone('headset')
    const failing = microphoneSource(store, async () => {
      throw new Error('enumerateDevices is not allowed here')
    })
    expect(await failing.settle()).toBe('headset')
    expect(store.value()).toBe('headset')
    expect(fellBack).not.toHaveBeenCalled()
    stop()
  })

  it('answers the newer choice when the member chose again while the devices were read', async () => {
    const listed = deferred<DeviceInfo[]>()
    const mic = memoryMicrophone('usb-mic')
    const source = microphoneSource(mic.store, () => listed.promise)
    const settling = source.settle()
    mic.store.write('desk')
    listed.resolve([...NAMED])
    expect(await settling).toBe('desk')
    expect(mic.store.value()).toBe('desk')
  })
})

describe('a running call follows the microphone choice', () => {
  it('switches in the order chosen, skips the same choice and stops with the call', async () => {
    const mic = memoryMicrophone('desk', [...NAMED])
    const call = new FakeCall('c1')
    const first = deferred<unknown>()
    call.updateMicrophone.mockImplementationOnce(() => first.promise)
    const debug = vi.fn()
    const stop = followMicrophoneChoice(call, mic.source, debug)
    mic.store.write('desk')
    expect(call.updateMicrophone).not.toHaveBeenCalled()
    mic.store.write('headset')
    mic.store.write(DEFAULT_INPUT)
    await vi.waitFor(() => expect(call.updateMicrophone).toHaveBeenCalledTimes(1))
    // The second switch waits for the first.
    await Promise.resolve()
    expect(call.updateMicrophone).toHaveBeenCalledTimes(1)
    first.resolve(undefined)
    await vi.waitFor(() => expect(call.updateMicrophone).toHaveBeenCalledTimes(2))
    expect(call.updateMicrophone.mock.calls.map(([constraints]) => constraints.deviceId)).toEqual([{ exact: 'headset' }, undefined])
    stop()
    mic.store.write('headset')
    await Promise.resolve()
    expect(call.updateMicrophone).toHaveBeenCalledTimes(2)
    expect(debug).toHaveBeenCalledWith('microphone:switched', 'headset')
  })

  it('logs a switch the browser refused and keeps following', async () => {
    const mic = memoryMicrophone('desk', [...NAMED])
    const call = new FakeCall('c1')
    call.updateMicrophone.mockRejectedValueOnce(new Error('Could not start audio source'))
    const debug = vi.fn()
    followMicrophoneChoice(call, mic.source, debug)
    mic.store.write('headset')
    await vi.waitFor(() => expect(debug).toHaveBeenCalledWith('microphone:switch-error', 'Could not start audio source'))
    mic.store.write('desk')
    await vi.waitFor(() => expect(call.updateMicrophone).toHaveBeenCalledTimes(2))
  })
})
