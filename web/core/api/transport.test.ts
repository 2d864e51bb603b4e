import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { IPC_GLOBAL } from '../host/detect'
import { hostFetch } from '../host/http'
import { transport } from './transport'

vi.mock('../host/http', () => ({ hostFetch: vi.fn() }))

beforeEach(() => {
  vi.mocked(hostFetch).mockReset()
})

afterEach(() => {
  vi.unstubAllGlobals()
  Reflect.deleteProperty(window, IPC_GLOBAL)
})

describe('transport', () => {
  it.each([
    ['in a browser', false, 'fetch'],
    ['inside the desktop host', true, 'hostFetch'],
  ])('%s goes through %s with the same arguments', async (_case, insideHost, expected) => {
    if (insideHost) Reflect.set(window, IPC_GLOBAL, {})
    const answers = { fetch: new Response('browser'), hostFetch: new Response('host') }
    const browserFetch = vi.fn(async () => answers.fetch)
    vi.stubGlobal('fetch', browserFetch)
    vi.mocked(hostFetch).mockResolvedValue(answers.hostFetch)

    const init = { method: 'POST', body: '{}', headers: { 'Content-Type': 'application/json' } }
    const response = await transport('https://api.orvane.example/api/contacts', init)

    expect(response).toBe(answers[expected as keyof typeof answers])
    const used = insideHost ? vi.mocked(hostFetch) : browserFetch
    const unused = insideHost ? browserFetch : vi.mocked(hostFetch)
    expect(used).toHaveBeenCalledWith('https://api.orvane.example/api/contacts', init)
    expect(unused).not.toHaveBeenCalled()
  })
})
