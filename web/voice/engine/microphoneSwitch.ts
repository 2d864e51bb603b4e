import { messageOf } from './context'
import { switchedCallAudio, type MicrophoneSource } from './devices'
import type { SdkCall } from './sdk'

/**
 * Moves a running call to the microphone the member chooses, one switch after another in the
 * order chosen; answers the function that stops following. A call whose SDK object cannot
 * switch keeps its input until it ends (the next call uses the new choice).
 */
export function followMicrophoneChoice(call: SdkCall, source: MicrophoneSource, debug: (event: string, detail?: string) => void): () => void {
  let current = source.read()
  let queue: Promise<unknown> = Promise.resolve()
  let following = true
  const stop = source.subscribe(() => {
    const chosen = source.read()
    if (chosen === current || !call.updateMicrophone) return
    current = chosen
    const update = call.updateMicrophone.bind(call)
    queue = queue.then(async () => {
      if (!following) return
      try {
        await update(switchedCallAudio(chosen))
        debug('microphone:switched', chosen)
      } catch (error) {
        debug('microphone:switch-error', messageOf(error) || 'switch failed')
      }
    })
  })
  return () => {
    following = false
    stop()
  }
}
