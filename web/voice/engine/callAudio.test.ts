import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPreviewVoiceEngine } from '../previewVoiceEngine'
import { deferred, engineWithFakeSdk, memorySpeakerChoice } from './testing/fakeSdk'

const TICKET = { call_id: 41, authorization: 'auth-41', gateway_address: 'gateway@example.test', caller_number: '+13125550142' }

async function onACall(speakerChoice = memorySpeakerChoice()) {
  const setup = engineWithFakeSdk({ start: vi.fn(async () => ({ ...TICKET })) }, { speakerChoice })
  await setup.engine.enableCalling()
  await setup.engine.dial('3125550100')
  const call = setup.fake.calls[0]
  call.emitState('active')
  return { ...setup, call }
}

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('tones during a call', () => {
  it('sends each key to the call in the order pressed, one at a time', async () => {
    const { engine, call } = await onACall()
    const first = deferred<unknown>()
    call.sendDigits.mockImplementationOnce(() => first.promise)
    const sends = [engine.sendDigits('1'), engine.sendDigits('#'), engine.sendDigits('*')]
    await vi.advanceTimersByTimeAsync(0)
    expect(call.sendDigits.mock.calls).toEqual([['1']])
    first.resolve(undefined)
    await Promise.all(sends)
    expect(call.sendDigits.mock.calls).toEqual([['1'], ['#'], ['*']])
  })

  it('goes on with the next key after one that failed, and fails that key alone', async () => {
    const { engine, call } = await onACall()
    call.sendDigits.mockRejectedValueOnce(new Error('socket closed'))
    const results = await Promise.allSettled([engine.sendDigits('5'), engine.sendDigits('6')])
    expect(results.map((result) => result.status)).toEqual(['rejected', 'fulfilled'])
    expect(call.sendDigits.mock.calls).toEqual([['5'], ['6']])
  })

  it('refuses tones without a call, in both engines', async () => {
    const { engine } = engineWithFakeSdk()
    await expect(engine.sendDigits('1')).rejects.toThrow('There is no call to send tones to.')
    await expect(createPreviewVoiceEngine().sendDigits('1')).rejects.toThrow('There is no call to send tones to.')
  })
})

describe('the speaker of a call', () => {
  it('routes the call to the chosen output and remembers it; the default speaker is the empty sink', async () => {
    const { engine, call, speakerChoice } = await onACall()
    await engine.setOutputDevice('usb-headset')
    expect(call.audioEl.sinkId).toBe('usb-headset')
    expect(speakerChoice.read()).toBe('usb-headset')
    await engine.setOutputDevice('default')
    expect(call.audioEl.sinkId).toBe('')
    expect(speakerChoice.read()).toBe('default')
  })

  it('starts the next call, outbound or answered, on the remembered output', async () => {
    const { engine, fake, call } = await onACall(memorySpeakerChoice('usb-headset'))
    expect(call.audioEl.setSinkId).toHaveBeenCalledWith('usb-headset')
    await engine.hangup()
    const invite = fake.invite()
    await engine.answer()
    expect(invite.call.audioEl.sinkId).toBe('usb-headset')
  })

  it('keeps a call on the default output when the remembered one is gone', async () => {
    const speakerChoice = memorySpeakerChoice('unplugged')
    const setup = engineWithFakeSdk({ start: vi.fn(async () => ({ ...TICKET })) }, { speakerChoice })
    await setup.engine.enableCalling()
    const invite = setup.fake.invite()
    invite.call.audioEl.setSinkId.mockRejectedValueOnce(new DOMException('Requested device not found', 'NotFoundError'))
    await setup.engine.answer()
    await vi.advanceTimersByTimeAsync(0)
    expect(invite.call.audioEl.sinkId).toBe('')
    expect(setup.engine.getState()).toMatchObject({ status: 'connecting', error: '' })
  })

  it('only remembers the choice when no call is active', async () => {
    const { engine, speakerChoice } = engineWithFakeSdk({}, { speakerChoice: memorySpeakerChoice() })
    await engine.setOutputDevice('usb-headset')
    expect(speakerChoice.read()).toBe('usb-headset')
  })
})
