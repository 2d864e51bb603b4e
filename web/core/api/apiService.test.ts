import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { API_ORIGIN } from '../config'
import type { ApiServiceClient } from '../service'
import { tokenStore } from '../storage'
import { createApiService } from './apiService'
import { ApiError } from './request'
import { installFakeFetch, jsonResponse, refusedResponse } from './testFetch'

const service = createApiService({ publicPreviewEnabled: false })

beforeEach(() => tokenStore.set('tok-api', true))
afterEach(() => vi.unstubAllGlobals())

describe('operations', () => {
  // Operations that read records get an answer they can read; the rest any JSON.
  it.each<[string, (s: ApiServiceClient) => Promise<unknown>, string, string, unknown, unknown?]>([
    ['auth.session', (s) => s.auth.session(), 'GET', '/api/auth/me', undefined],
    ['auth.login', (s) => s.auth.login('ida', 'pw'), 'POST', '/api/auth/login', { username: 'ida', password: 'pw' }],
    [
      'auth.register',
      (s) => s.auth.register('ida', 'pw', 'INV-1'),
      'POST',
      '/api/auth/register',
      { username: 'ida', password: 'pw', invite_code: 'INV-1' },
    ],
    ['numbers.mine', (s) => s.numbers.mine(), 'GET', '/api/numbers/mine', undefined],
    ['numbers.search', (s) => s.numbers.search('312'), 'GET', '/api/numbers/search?area_code=312', undefined],
    ['numbers.search, encoded', (s) => s.numbers.search(' 31 2+&x'), 'GET', '/api/numbers/search?area_code=%2031%202%2B%26x', undefined],
    ['numbers.order', (s) => s.numbers.order('+13125550142'), 'POST', '/api/numbers/order', { phone_number: '+13125550142' }],
    ['numbers.burn', (s) => s.numbers.burn(), 'POST', '/api/numbers/burn', undefined],
    ['numbers.release', (s) => s.numbers.release(), 'POST', '/api/numbers/release', undefined],
    ['contacts.list', (s) => s.contacts.list(), 'GET', '/api/contacts', undefined, { contacts: [] }],
    [
      'contacts.create',
      (s) => s.contacts.create({ name: 'Orla', phone_number: '(312) 555-0142' }),
      'POST',
      '/api/contacts',
      { name: 'Orla', phone_number: '(312) 555-0142' },
      { contact: { id: 3, name: 'Orla', phone_number: '+13125550142', created_at: '2025-06-03T10:00:00Z' } },
    ],
    ['messages.conversations', (s) => s.messages.conversations(), 'GET', '/api/messages/conversations', undefined, { conversations: [] }],
    [
      'messages.conversation',
      (s) => s.messages.conversation('+13125550142'),
      'GET',
      '/api/messages/conversation/%2B13125550142',
      undefined,
      { messages: [] },
    ],
    ['messages.send', (s) => s.messages.send('+13125550142', 'Hi'), 'POST', '/api/messages/send', { to: '+13125550142', body: 'Hi' }],
    ['voice.token', (s) => s.voice.token(), 'POST', '/api/voice/token', undefined],
    ['voice.start', (s) => s.voice.start('+13125550142'), 'POST', '/api/voice/calls', { to: '+13125550142' }],
    ['voice.status', (s) => s.voice.status(42), 'GET', '/api/voice/calls/42', undefined],
    ['voice.declineIncoming', (s) => s.voice.declineIncoming('pc-1'), 'POST', '/api/voice/incoming/decline', { provider_call_id: 'pc-1' }],
    ['voice.incomingStatus', (s) => s.voice.incomingStatus('pc 1/+'), 'GET', '/api/voice/incoming/status?provider_call_id=pc%201%2F%2B', undefined],
    ['voice.history', (s) => s.voice.history(), 'GET', '/api/voice/history', undefined, { calls: [] }],
    [
      'voice.hangup',
      (s) => s.voice.hangup({ call_id: 42, provider_call_id: null, duration_seconds: 61, remote_number: '+13125550142' }),
      'POST',
      '/api/voice/hangup',
      { call_id: 42, provider_call_id: null, duration_seconds: 61, remote_number: '+13125550142' },
    ],
    ['voicemails.list', (s) => s.voicemails.list(), 'GET', '/api/voicemails', undefined, { voicemails: [], unread: 0 }],
    ['voicemails.markRead', (s) => s.voicemails.markRead(7), 'POST', '/api/voicemails/7/read', undefined],
    ['voicemails.remove', (s) => s.voicemails.remove(7), 'DELETE', '/api/voicemails/7', undefined],
    ['admin.updateConfig, a switch', (s) => s.admin.updateConfig('ads_enabled', true), 'PUT', '/api/admin/config', { values: { ads_enabled: true } }],
    [
      'admin.updateConfig, a value',
      (s) => s.admin.updateConfig('call_limit_minutes', '90'),
      'PUT',
      '/api/admin/config',
      { values: { call_limit_minutes: '90' } },
    ],
    ['admin.generateCodes', (s) => s.admin.generateCodes('invite'), 'POST', '/api/admin/invite-codes/generate', { count: 5 }],
  ])('%s sends its request', async (_name, call, method, path, body, answer = { ok: true }) => {
    const sent = installFakeFetch(() => jsonResponse(answer))
    await expect(call(service)).resolves.toEqual(answer)
    expect(sent).toHaveLength(1)
    expect(sent[0]).toMatchObject({ url: `${API_ORIGIN}${path}`, method, headers: { authorization: 'Bearer tok-api' } })
    expect(sent[0].body === undefined ? undefined : JSON.parse(sent[0].body)).toEqual(body)
  })

  it('rejects with the service detail', async () => {
    installFakeFetch(() => jsonResponse({ detail: 'Number is no longer available.' }, 409))
    await expect(service.numbers.order('+13125550142')).rejects.toMatchObject({ message: 'Number is no longer available.', status: 409 })
  })

  it.each([
    ['auth.enterPreview', () => service.auth.enterPreview({ persist: true }), 'Public preview is disabled for this build.'],
    ['preview.reset', () => service.preview.reset(), 'Reset is available only in preview mode.'],
  ])('%s rejects without a request', async (_name, call, message) => {
    const sent = installFakeFetch(() => jsonResponse({}))
    await expect(call()).rejects.toThrow(message)
    expect(sent).toEqual([])
  })

  it('signs out by forgetting the token in both stores, without a request', async () => {
    localStorage.setItem('orv_token', 'kept')
    sessionStorage.setItem('orv_token', 'tab')
    const sent = installFakeFetch(() => jsonResponse({}))
    await service.auth.logout()
    expect([localStorage.getItem('orv_token'), sessionStorage.getItem('orv_token'), sent]).toEqual([null, null, []])
  })
})

describe('admin.dashboard', () => {
  const bodies: Record<string, unknown> = {
    '/api/admin/config': { config: [{ key: 'ads_enabled', value: 'false' }] },
    '/api/admin/users': { users: [{ id: 1, username: 'ida' }] },
    '/api/admin/numbers': { numbers: [{ id: 3, phone_number: '+13125550142' }] },
    '/api/admin/stats': { stats: { users: 1 } },
    '/api/admin/codes': { invite_codes: [{ id: 9, code: 'INV-SAMPLEX01', used_by: null }] },
    '/api/admin/provider/readiness': { provider: 'signalwire', checks: { token: 'ready' } },
  }
  const pathOf = (url: string) => url.slice(API_ORIGIN.length)

  it('builds the console from six requests', async () => {
    const sent = installFakeFetch(({ url }) => jsonResponse(bodies[pathOf(url)]))
    await expect(service.admin.dashboard()).resolves.toEqual({
      config: [{ key: 'ads_enabled', value: 'false' }],
      users: [{ id: 1, username: 'ida' }],
      numbers: [{ id: 3, phone_number: '+13125550142' }],
      stats: { users: 1 },
      codes: { invite_codes: [{ id: 9, code: 'INV-SAMPLEX01', used_by: null }] },
      readiness: { provider: 'signalwire', checks: { token: 'ready' } },
    })
    expect(sent.map(({ method, url }) => `${method} ${pathOf(url)}`).sort()).toEqual(
      Object.keys(bodies).map((path) => `GET ${path}`).sort(),
    )
  })

  it('fails as a whole when one of the six requests fails', async () => {
    installFakeFetch(({ url }) =>
      pathOf(url) === '/api/admin/codes' ? jsonResponse({ detail: 'Codes unavailable' }, 500) : jsonResponse(bodies[pathOf(url)]),
    )
    const error = await service.admin.dashboard().catch((e: unknown) => e)
    expect(error).toBeInstanceOf(ApiError)
    expect(error).toMatchObject({ message: 'Codes unavailable', status: 500 })
  })
})

describe('voicemails.audio', () => {
  let createObjectURL: ReturnType<typeof vi.fn<(blob: Blob) => string>>
  beforeEach(() => {
    createObjectURL = vi.fn((_blob: Blob) => 'blob:orvane/recording-7')
    vi.stubGlobal('URL', Object.assign(class extends URL {}, { createObjectURL, revokeObjectURL: vi.fn() }))
  })

  it('downloads the recording with the token alone and hands back an object URL', async () => {
    const sent = installFakeFetch(() => new Response(new Uint8Array([82, 73, 70, 70]), { status: 200 }))
    await expect(service.voicemails.audio(7)).resolves.toBe('blob:orvane/recording-7')
    expect(sent).toEqual([
      { url: `${API_ORIGIN}/api/voicemails/7/audio`, method: 'GET', headers: { authorization: 'Bearer tok-api' }, body: undefined },
    ])
    const blob = createObjectURL.mock.calls[0][0]
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(new Uint8Array([82, 73, 70, 70]))
  })

  it.each([404, 500])('rejects a %i answer with "Recording is unavailable" and cancels its body', async (status) => {
    const refused = refusedResponse(status)
    installFakeFetch(() => refused.response)
    await expect(service.voicemails.audio(7)).rejects.toMatchObject({ message: 'Recording is unavailable', status })
    expect(createObjectURL).not.toHaveBeenCalled()
    expect(refused.body.cancelled).toBe(true)
  })
})
