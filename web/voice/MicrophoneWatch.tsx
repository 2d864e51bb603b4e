import { useContext, useEffect, useEffectEvent } from 'react'
import { NotifyContext } from '../core/shell/context'
import { browserMicrophone, onDeviceChange, onMicrophoneFallback } from './engine/devices'

/**
 * Keeps the chosen microphone pointing at a device that is there: when it goes away (unplugged,
 * or gone while the page was closed) calls go back to the default, and the member is told.
 */
export function MicrophoneWatch() {
  const notify = useContext(NotifyContext)
  const tell = useEffectEvent(() => notify?.('Microphone disconnected', 'Calls now use the default microphone.'))
  useEffect(() => {
    const stop = onMicrophoneFallback(() => tell())
    const check = () => void browserMicrophone.settle()
    const stopWatching = onDeviceChange(check)
    check()
    return () => {
      stop()
      stopWatching()
    }
  }, [])
  return null
}
