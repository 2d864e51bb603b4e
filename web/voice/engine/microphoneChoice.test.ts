import { describe, expect, it, vi } from 'vitest'
import { DEFAULT_INPUT, onMicrophoneFallback, type DeviceInfo } from './devices'
import { engineWithFakeSdk, memoryMicrophone } from './testing/fakeSdk'

const TICKET = { call_id: 7, authorization: 'auth-7', gateway_address: 'gateway@example.test', caller_number: '+13125550142' }
const DEVICES: DeviceInfo[] = [
  { kind: 'audioinput', deviceId: 'default', label: 'Default - Desk mic' },
  { kind: 'audioinput', deviceId: 'desk', label: 'Desk mic' },
  { kind: 'audioinput', deviceId: 'headset', label: 'Headset' },
]
const EXACTLY = (deviceId: string) => expect.objectContaining({ deviceId: { exact: deviceId } })

function setup(choice: string) {
  const mic = memoryMicrophone(choice, [...DEVICES])
  const made = engineWithFakeSdk({ start: vi.fn(async () => ({ ...TICKET })) }, { microphoneChoice: mic.source })
  return { ...made, mic }
}

describe('the microphone of a call', () => {
  it.each([
    ['the default', DEFAULT_INPUT, true],
    ['a chosen input, exactly', 'headset', EXACTLY('headset')],
  ])('dials with %s', async (_case, choice, audio) => {
    const { engine, fake } = setup(choice)
    await engine.dial('3125550100')
    expect(fake.client.dial).toHaveBeenCalledWith(expect.objectContaining({ audio, video: false, negotiateAudio: true }))
  })

  it('answers with the chosen input', async () => {
    const { engine, fake } = setup('desk')
    await engine.enableCalling()
    const invite = fake.invite()
    await engine.answer()
    expect(invite.accept).toHaveBeenCalledWith({ audio: EXACTLY('desk'), video: false, negotiateAudio: true, negotiateVideo: false })
  })

  it('dials on the default when the chosen input went away, and says so', async () => {
    const { engine, fake, mic } = setup('headset')
    mic.devices.splice(2, 1)
    const fellBack = vi.fn()
    const stop = onMicrophoneFallback(fellBack)
    await engine.dial('3125550100')
    expect(fake.client.dial).toHaveBeenCalledWith(expect.objectContaining({ audio: true }))
    expect(mic.store.value()).toBe(DEFAULT_INPUT)
    expect(fellBack).toHaveBeenCalledTimes(1)
    stop()
  })

  it('moves a running call to a new choice, and leaves an ended call alone', async () => {
    const { engine, fake, mic } = setup(DEFAULT_INPUT)
    await engine.dial('3125550100')
    const call = fake.calls[0]
    mic.store.write('headset')
    await vi.waitFor(() => expect(call.updateMicrophone).toHaveBeenCalledWith(EXACTLY('headset')))
    await engine.hangup()
    mic.store.write('desk')
    await Promise.resolve()
    expect(call.updateMicrophone).toHaveBeenCalledTimes(1)
    // The next call starts on the newer choice.
    await engine.dial('3125550100')
    expect(fake.client.dial).toHaveBeenLastCalledWith(expect.objectContaining({ audio: EXACTLY('desk') }))
  })
})
