import { isInsideHost } from '../host/detect'

/** The desktop host's side of phone links: its one pending link and the event that announces a new one. */
export interface HostLinkSource {
  /** Answers the pending link (or null) and clears it at the host. */
  take(): Promise<unknown>
  /** Resolves to the function that stops listening. */
  listen(onLink: () => void): Promise<() => void>
}

// The bridge modules are separate scripts, loaded inside the host only, on first use.
let commands: Promise<typeof import('../host/core')> | undefined
let events: Promise<typeof import('../host/event')> | undefined

const desktopLinks: HostLinkSource = {
  async take() {
    commands ??= import('../host/core')
    const { invoke } = await commands
    return invoke('pending_link_take')
  },
  async listen(onLink) {
    events ??= import('../host/event')
    const { listen } = await events
    return listen('open-link', () => onLink())
  },
}

export function desktopLinkSource(): HostLinkSource | null {
  return isInsideHost() ? desktopLinks : null
}

/** Whether the host starts Orvane when the member signs in to the computer. */
export async function autostartEnabled(): Promise<boolean> {
  commands ??= import('../host/core')
  const { invoke } = await commands
  const answer = await invoke<unknown>('autostart_get')
  if (typeof answer !== 'object' || answer === null || typeof (answer as { enabled?: unknown }).enabled !== 'boolean') {
    throw new Error('The desktop app gave no answer about starting at sign-in')
  }
  return (answer as { enabled: boolean }).enabled
}

export async function setAutostart(enabled: boolean): Promise<void> {
  commands ??= import('../host/core')
  const { invoke } = await commands
  await invoke('autostart_set', { enabled })
}
