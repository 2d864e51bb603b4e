import { afterEach, describe, expect, it, vi } from 'vitest'
import { API_ORIGIN } from '../config'
import { tokenStore } from '../storage'
import { ApiError, request } from './request'
import { installFakeFetch, jsonResponse } from './testFetch'

afterEach(() => {
  vi.unstubAllGlobals()
})

describe('request headers', () => {
  it.each([
    ['a remembered token', () => tokenStore.set('tok-local', true), 'Bearer tok-local'],
    ['a token kept for this tab', () => tokenStore.set('tok-tab', false), 'Bearer tok-tab'],
    ['no token', () => {}, undefined],
  ])('with %s', async (_case, store, authorization) => {
    store()
    const sent = installFakeFetch(() => jsonResponse({}))
    await request('/api/contacts')
    await request('/api/voicemails/7', { method: 'DELETE' })
    for (const { headers } of sent) {
      expect(headers['content-type']).toBe('application/json')
      expect(headers.authorization).toBe(authorization)
    }
  })

  it('sends the path under the API origin with the method, body and extra headers', async () => {
    tokenStore.set('tok', true)
    const sent = installFakeFetch(() => jsonResponse({ ok: true }))
    await request('/api/messages/send', {
      method: 'POST',
      body: '{"to":"+13125550142","body":"hi"}',
      headers: { 'Content-Type': 'text/plain', 'X-Extra': 'yes', Authorization: 'Bearer forged' },
    })
    expect(sent).toEqual([
      {
        url: `${API_ORIGIN}/api/messages/send`,
        method: 'POST',
        body: '{"to":"+13125550142","body":"hi"}',
        headers: { 'content-type': 'text/plain', 'x-extra': 'yes', authorization: 'Bearer tok' },
      },
    ])
  })

  it('uses GET when no method is given', async () => {
    const sent = installFakeFetch(() => jsonResponse({}))
    await request('/api/numbers/mine')
    expect(sent[0].method).toBe('GET')
  })
})

describe('request results', () => {
  it.each([
    ['a 204 response', new Response(null, { status: 204 }), {}],
    ['an empty 200 response', new Response('', { status: 200 }), {}],
    ['a JSON body', jsonResponse({ contacts: [] }), { contacts: [] }],
  ])('resolves %s', async (_case, response, body) => {
    installFakeFetch(() => response)
    await expect(request('/api/contacts')).resolves.toEqual(body)
  })

  it.each([
    ['a string detail', 400, { detail: 'Area code must be three digits.' }, 'Area code must be three digits.'],
    ['a detail object with an error text', 422, { detail: { error: 'Number taken', code: 7 } }, 'Number taken'],
    ['a detail object whose error is no text', 422, { detail: { error: 7 } }, 'Request failed'],
    ['a detail list', 422, { detail: [{ msg: 'field required' }] }, 'Request failed'],
    ['no detail', 500, { error: 'boom' }, 'Request failed'],
    ['an empty body', 401, undefined, 'Request failed'],
  ])('rejects a failure with %s', async (_case, status, body, message) => {
    installFakeFetch(() => new Response(body === undefined ? '' : JSON.stringify(body), { status }))
    const error = await request('/api/numbers/search?area_code=1').catch((e: unknown) => e)
    expect(error).toBeInstanceOf(ApiError)
    expect(error).toMatchObject({ message, status, detail: (body as { detail?: unknown } | undefined)?.detail })
  })

  it.each([200, 502])('rejects a body that is not JSON with the parser error (status %i)', async (status) => {
    installFakeFetch(() => new Response('<html>gateway</html>', { status }))
    await expect(request('/api/contacts')).rejects.toBeInstanceOf(SyntaxError)
  })

  it('passes a network failure through unchanged', async () => {
    const failure = new TypeError('Failed to fetch')
    installFakeFetch(() => Promise.reject(failure))
    await expect(request('/api/contacts')).rejects.toBe(failure)
  })
})
