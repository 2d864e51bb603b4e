import { describe, expect, it } from 'vitest'
import { CHUNK_GONE_MESSAGE, ChunkGoneError, loadChunk } from './chunks'

describe('loadChunk', () => {
  it('hands back the loaded module', async () => {
    await expect(loadChunk(() => Promise.resolve({ answer: 42 }))).resolves.toEqual({ answer: 42 })
  })

  it.each([
    'Failed to fetch dynamically imported module: http://127.0.0.1/assets/index.esm-old.js',
    'Importing a module script failed.',
    'error loading dynamically imported module',
  ])('turns the loader error "%s" into the reload message', async (text) => {
    const error = await loadChunk(() => Promise.reject(new TypeError(text))).catch((e: unknown) => e)
    expect(error).toBeInstanceOf(ChunkGoneError)
    expect((error as Error).message).toBe(CHUNK_GONE_MESSAGE)
  })

  it('turns a style sheet the bundler could not preload into the reload message', async () => {
    const error = await loadChunk(() => Promise.reject(new Error('Unable to preload CSS for /assets/MessagesScreen-old.css'))).catch((e: unknown) => e)
    expect(error).toBeInstanceOf(ChunkGoneError)
    expect((error as Error).message).toBe(CHUNK_GONE_MESSAGE)
  })

  it('passes any other failure on unchanged', async () => {
    const failure = new Error('SDK refused the options')
    await expect(loadChunk(() => Promise.reject(failure))).rejects.toBe(failure)
  })
})
