import { afterEach, describe, expect, it, vi } from 'vitest'
import { IPC_GLOBAL } from '../../core/host/detect'
import { microphoneGrantKept } from './heldMicrophone'

function withPermissions(query: ((descriptor: { name: string }) => Promise<{ state: string }>) | undefined) {
  vi.stubGlobal('navigator', { ...navigator, permissions: query ? { query } : undefined })
}

afterEach(() => {
  vi.unstubAllGlobals()
  delete (window as unknown as Record<string, unknown>)[IPC_GLOBAL]
})

describe('microphoneGrantKept', () => {
  it.each([
    ['the permission reads "granted"', async () => ({ state: 'granted' }), true],
    ['the permission reads "prompt"', async () => ({ state: 'prompt' }), false],
    ['the permission was refused', async () => ({ state: 'denied' }), false],
    ['the browser has no such permission name', () => Promise.reject(new TypeError('not a valid enum value')), false],
    ['the browser has no permissions', undefined, false],
  ])('in a browser where %s', async (_case, query, kept) => {
    withPermissions(query)
    expect(await microphoneGrantKept()).toBe(kept)
  })

  it('asks about the microphone', async () => {
    const query = vi.fn(async () => ({ state: 'granted' }))
    withPermissions(query)
    await microphoneGrantKept()
    expect(query).toHaveBeenCalledWith({ name: 'microphone' })
  })

  it('is kept inside the desktop companion, which answers its own pages, whatever the browser says', async () => {
    withPermissions(async () => ({ state: 'prompt' }))
    ;(window as unknown as Record<string, unknown>)[IPC_GLOBAL] = {}
    expect(await microphoneGrantKept()).toBe(true)
  })
})
