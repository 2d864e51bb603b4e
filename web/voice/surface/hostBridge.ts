import { isInsideHost } from '../../core/host/detect'
import type { CallSurfaceHost } from './callSurface'

/** A call action from the host's call window: its name, or a record with `type` (and `value`). */
export type CallAction = unknown

export interface CallSurfaceHostBridge extends CallSurfaceHost {
  /** Resolves to the function that ends the subscription. */
  listenActions(handler: (action: CallAction) => void): Promise<() => void>
}

// The guest modules are separate scripts of the packaged client: loaded on first use, once.
let commands: Promise<typeof import('../../core/host/core')> | undefined
let events: Promise<typeof import('../../core/host/event')> | undefined

const desktopBridge: CallSurfaceHostBridge = {
  async publish(snapshot) {
    commands ??= import('../../core/host/core')
    const { invoke } = await commands
    return invoke('call_surface_update', { snapshot })
  },
  async listenActions(handler) {
    events ??= import('../../core/host/event')
    const { listen } = await events
    return listen('call-surface:action', handler)
  },
}

/** The desktop host's side of the call surface, or null in a browser. */
export function desktopCallSurfaceHost(): CallSurfaceHostBridge | null {
  return isInsideHost() ? desktopBridge : null
}
