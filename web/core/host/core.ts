// The page side of the desktop host's IPC bridge. The host injects the bridge object into the
// pages it permits; these modules are loaded only inside the host, on first use.
import { IPC_GLOBAL } from './detect'

// What the host's injected script offers. Calls reject with the host's error text.
export interface HostBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>
  callback(fn: (payload: unknown) => void): number
  dropCallback(id: number): void
}

export function hostBridge(): HostBridge {
  const bridge = (globalThis as unknown as Record<string, unknown>)[IPC_GLOBAL]
  if (typeof bridge !== 'object' || bridge === null) throw new Error('The desktop host bridge is not available')
  return bridge as HostBridge
}

// Calls a host command with named arguments; resolves with its value, rejects with its error text.
export function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return hostBridge().invoke(command, args) as Promise<T>
  } catch (error) {
    return Promise.reject(error)
  }
}
