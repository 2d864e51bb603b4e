import { isInsideHost } from '../../core/host/detect'

/**
 * The stream asked for at registration, its tracks disabled. Voice processing on a track nobody
 * hears kept a share of a core busy all day; each call asks for its own, processed input.
 */
export const HELD_MICROPHONE = {
  audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false },
  video: false,
} as const

/**
 * Whether the microphone checked at registration may be let go at once instead of held until
 * teardown: where the browser keeps the member's grant (its permission reads "granted") or the
 * desktop companion answers its own pages' requests, a call's own request never waits on a
 * prompt. Holding the capture open there only kept the device, the desktop's "microphone in use"
 * sign and a share of a core busy between calls. Anywhere else the stream is held, so that the
 * grant lasts.
 */
export async function microphoneGrantKept(): Promise<boolean> {
  if (isInsideHost()) return true
  try {
    const permissions = typeof navigator === 'undefined' ? undefined : navigator.permissions
    if (!permissions?.query) return false
    const status = await permissions.query({ name: 'microphone' as PermissionName })
    return status.state === 'granted'
  } catch {
    // Browsers that cannot tell (no such permission name) hold the stream.
    return false
  }
}
