import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import type { HostBridge } from './core'
import { invoke } from './core'
import { emit, listen } from './event'

let calls: [string, Record<string, unknown>][]
let callbacks: Map<number, (payload: unknown) => void>
let refuse: string | null

beforeEach(() => {
  calls = []
  callbacks = new Map()
  refuse = null
  let next = 1
  const bridge: HostBridge = {
    invoke: (command, args) => {
      calls.push([command, args])
      return refuse ? Promise.reject(refuse) : Promise.resolve(null)
    },
    callback: (fn) => {
      callbacks.set(next, fn)
      return next++
    },
    dropCallback: (id) => void callbacks.delete(id),
  }
  ;(window as unknown as Record<string, unknown>).__ORVANE_IPC__ = bridge
})

afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__ORVANE_IPC__
})

describe('the host bridge modules', () => {
  it('deliver the payloads of a listened event until the listener stops', async () => {
    const received: unknown[] = []
    const stop = await listen<{ id: string }>('call-surface:snapshot', (payload) => received.push(payload))
    expect(calls).toEqual([['event_listen', { event: 'call-surface:snapshot', handler: 1 }]])

    callbacks.get(1)!({ id: 'c1' })
    stop()
    stop()
    expect(received).toEqual([{ id: 'c1' }])
    expect(callbacks.size).toBe(0)
    expect(calls.slice(1)).toEqual([['event_unlisten', { event: 'call-surface:snapshot', handler: 1 }]])
  })

  it('drop the handler when the host refuses to listen', async () => {
    refuse = 'command event_listen is not allowed in window other'
    await expect(listen('x', () => undefined)).rejects.toBe(refuse)
    expect(callbacks.size).toBe(0)
  })

  it('emit with a null payload when none is given', async () => {
    await emit('call-surface:action', 'hangup')
    await emit('ping')
    expect(calls).toEqual([
      ['event_emit', { event: 'call-surface:action', payload: 'hangup' }],
      ['event_emit', { event: 'ping', payload: null }],
    ])
  })

  it('reject a call when the page is not inside the host', async () => {
    delete (window as unknown as Record<string, unknown>).__ORVANE_IPC__
    await expect(invoke('event_emit', {})).rejects.toThrow('The desktop host bridge is not available')
  })
})
