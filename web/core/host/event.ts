// The page side of the host's event bridge: listen to events the host (or another page) emits.
import { hostBridge, invoke } from './core'

const ignore = () => undefined

// Starts listening; resolves once the host delivers the event here, with the function that stops.
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const bridge = hostBridge()
  const id = bridge.callback((payload) => handler(payload as T))
  try {
    await invoke('event_listen', { event, handler: id })
  } catch (error) {
    bridge.dropCallback(id)
    throw error
  }
  let listening = true
  return () => {
    if (!listening) return
    listening = false
    bridge.dropCallback(id)
    invoke('event_unlisten', { event, handler: id }).catch(ignore)
  }
}

// Emits an event to every page of every host window.
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('event_emit', { event, payload: payload ?? null })
}

// Emits an event to the pages of one window.
export async function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  await invoke('event_emit_to', { target, event, payload: payload ?? null })
}
