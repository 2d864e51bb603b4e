import { isInsideHost } from '../core/host/detect'

// The desktop host shows the unread count on the taskbar and tray. An older host may not know
// the command, or refuse it: the count is a convenience, so that only costs one line of log.

type Invoke = (command: string, args: Record<string, unknown>) => Promise<unknown>

let commands: Promise<typeof import('../core/host/core')> | undefined
const hostInvoke: Invoke = async (command, args) => {
  commands ??= import('../core/host/core')
  return (await commands).invoke(command, args)
}

export interface UnreadReporter {
  report(count: number): void
}

/** Sends each change of the count once; a refusal is logged the first time only. */
export function createUnreadReporter(invoke: Invoke, log: (message: string) => void = console.warn): UnreadReporter {
  let sent: number | undefined
  let complained = false
  return {
    report(count) {
      const value = Math.max(0, Math.floor(count))
      if (value === sent) return
      sent = value
      Promise.resolve()
        .then(() => invoke('unread_count_set', { count: value }))
        .catch((error: unknown) => {
          if (complained) return
          complained = true
          log(`The desktop host did not take the unread count: ${error instanceof Error ? error.message : String(error)}`)
        })
    },
  }
}

let shared: UnreadReporter | null | undefined

/** The reporter of this page inside the desktop host, or null in a browser. */
export function hostUnreadReporter(): UnreadReporter | null {
  if (shared === undefined) shared = isInsideHost() ? createUnreadReporter(hostInvoke) : null
  return shared
}
