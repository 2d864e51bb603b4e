import type { CallControlAction } from './snapshot'

/** The host bridges as this page uses them. */
export interface CallControlBridge {
  /** Resolves, once the subscription is in place, to the function that ends it. */
  listenSnapshots(handler: (payload: unknown) => void): Promise<() => void>
  current(): Promise<unknown>
  send(action: CallControlAction): Promise<unknown>
}

// The guest modules are separate small scripts of the client, loaded on first use.
let commands: Promise<typeof import('../core/host/core')> | undefined
let events: Promise<typeof import('../core/host/event')> | undefined

export const desktopCallControlBridge: CallControlBridge = {
  async listenSnapshots(handler) {
    events ??= import('../core/host/event')
    const { listen } = await events
    return listen('call-surface:snapshot', handler)
  },
  async current() {
    commands ??= import('../core/host/core')
    const { invoke } = await commands
    return invoke('call_surface_current', {})
  },
  async send(action) {
    commands ??= import('../core/host/core')
    const { invoke } = await commands
    return invoke('call_surface_action', { action })
  },
}
