import { DEFAULT_OUTPUT } from '../speaker/speakerChoice'
import type { SdkCall } from './sdk'

/** Sends the call's remote audio (the SDK's own audio element) to an output; "default" is the system's. */
export async function routeCallAudio(call: SdkCall, deviceId: string): Promise<void> {
  const element = call.audioEl
  if (!element?.setSinkId) throw new Error('This browser cannot choose a speaker.')
  await element.setSinkId(deviceId === DEFAULT_OUTPUT ? '' : deviceId)
}

/**
 * Sends keys to the active call as tones, one after another in the order pressed; a key that
 * fails does not hold back the next.
 */
export function createToneSender(activeCall: () => SdkCall | null | undefined) {
  let queue: Promise<unknown> = Promise.resolve()
  return function sendDigits(digits: string): Promise<void> {
    const call = activeCall()
    if (!call) return Promise.reject(new Error('There is no call to send tones to.'))
    if (!call.sendDigits) return Promise.reject(new Error('This call cannot send tones.'))
    const sendDigits = call.sendDigits.bind(call)
    const sent = queue.then(() => sendDigits(digits)).then(() => undefined)
    queue = sent.catch(() => undefined)
    return sent
  }
}
