import { afterEach, describe, expect, it, vi } from 'vitest'
import { IPC_GLOBAL } from '../../core/host/detect'
import { desktopCallSurfaceHost } from './hostBridge'

// The host's injected bridge object, as the guest modules see it inside a host window.
function installBridge() {
  const callbacks = new Map<number, (payload: unknown) => void>()
  const bridge = {
    invoke: vi.fn(async (_command: string, _args: Record<string, unknown>): Promise<unknown> => null),
    callback: vi.fn((fn: (payload: unknown) => void) => {
      callbacks.set(callbacks.size + 1, fn)
      return callbacks.size
    }),
    dropCallback: vi.fn((id: number) => void callbacks.delete(id)),
  }
  ;(window as unknown as Record<string, unknown>)[IPC_GLOBAL] = bridge
  return { bridge, deliver: (payload: unknown) => callbacks.forEach((fn) => fn(payload)) }
}

afterEach(() => {
  delete (window as unknown as Record<string, unknown>)[IPC_GLOBAL]
})

describe('the host side of the call surface', () => {
  it('is absent in a browser', () => {
    expect(desktopCallSurfaceHost()).toBeNull()
  })

  it('publishes with call_surface_update and hears call-surface:action inside the host', async () => {
    const { bridge, deliver } = installBridge()
    const host = desktopCallSurfaceHost()!
    await host.publish(null)
    expect(bridge.invoke).toHaveBeenCalledWith('call_surface_update', { snapshot: null })

    const actions: unknown[] = []
    const stop = await host.listenActions((action) => actions.push(action))
    expect(bridge.invoke).toHaveBeenCalledWith('event_listen', { event: 'call-surface:action', handler: 1 })
    deliver('hangup')
    deliver({ type: 'always-on-top', value: true })
    expect(actions).toEqual(['hangup', { type: 'always-on-top', value: true }])
    stop()
    expect(bridge.invoke).toHaveBeenCalledWith('event_unlisten', { event: 'call-surface:action', handler: 1 })
  })

  it('passes a refused update on as a rejection', async () => {
    const { bridge } = installBridge()
    bridge.invoke.mockRejectedValueOnce(new Error('call surface state unavailable'))
    await expect(desktopCallSurfaceHost()!.publish(null)).rejects.toThrow('call surface state unavailable')
  })
})
