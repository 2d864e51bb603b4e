import { describe, expect, it, vi } from 'vitest'
import type { ServerEvent } from '../records'
import type { PreviewServiceClient } from '../service'
import { createPreviewService } from './previewService'
import { PREVIEW_STATE_KEY } from './state'
import type { PreviewState } from './types'

// A fixed local wall-clock moment, so that "day D at H:M" stamps are known in any zone.
const NOW = new Date(2025, 2, 12, 10, 30, 0)

function setup(clock: () => Date = () => NOW) {
  const service = createPreviewService({ now: clock })
  const events: ServerEvent[] = []
  service.events.subscribe((event) => events.push(event))
  return { service, events }
}

function storedState(): PreviewState {
  return JSON.parse(localStorage.getItem(PREVIEW_STATE_KEY) ?? 'null') as PreviewState
}

function localTime(timestamp: string | null | undefined): string {
  const date = new Date(timestamp ?? Number.NaN)
  return `${date.getMonth() + 1}/${date.getDate()} ${date.getHours()}:${date.getMinutes()}:${date.getSeconds()}`
}

describe('a fresh preview', () => {
  it('reports six people texted against a limit of five and 788 seconds of talk time', async () => {
    const { number, text_usage, call_usage, cooldown } = await setup().service.numbers.mine()
    expect(number?.phone_number).toBe('+13125550142')
    expect(text_usage).toEqual({ allowed: true, used: 6, limit: 5, remaining: 0 })
    expect(call_usage).toEqual({ allowed: true, minutes_used: 13.1, minutes_limit: 30, minutes_remaining: 16.9 })
    expect(cooldown).toEqual({ allowed: true, cooldown_seconds: 0, preview_bypass: true })
  })

  it('lists eight conversations newest first with their unread counts', async () => {
    const { conversations } = await setup().service.messages.conversations()
    expect(conversations.map((c) => [c.remote_number, c.unread_count])).toEqual([
      ['+17735550108', 1],
      ['+13125550153', 1],
      ['+13125550145', 0],
      ['+13125550127', 0],
      ['+13125550136', 0],
      ['+13055550166', 1],
      ['+12025550134', 0],
      ['+14155550162', 0],
    ])
    expect(conversations[0].direction).toBe('outbound')
    expect(localTime(conversations[0].timestamp)).toBe('3/11 9:26:0')
  })

  it('stamps base records when the seed is built and the extras when the page started', async () => {
    let clock = NOW
    const { service } = setup(() => clock)
    clock = new Date(2025, 2, 20, 8, 0, 0)
    await service.preview.reset()
    const state = storedState()
    const message = (id: number) => state.messages.find((m) => m.id === id)
    expect(localTime(message(1)?.timestamp)).toBe('3/19 9:23:0')
    expect(localTime(message(6)?.timestamp)).toBe('3/10 18:50:0')
    expect(localTime(message(4)?.read_at)).toBe('3/10 11:22:0')
    expect(localTime(state.calls.find((c) => c.id === 1)?.ended_at)).toBe('3/19 9:34:48')
    expect(Date.parse(state.user.created_at)).toBe(clock.getTime() - 40320 * 60_000)
    expect(Date.parse(state.contacts.find((c) => c.id === 18)?.created_at ?? '')).toBe(NOW.getTime() - 12 * 3600_000)
  })

  it('starts from a fresh seed, without a word or an event, when the stored data is corrupt', async () => {
    localStorage.setItem(PREVIEW_STATE_KEY, '{"version":13,"user"')
    const { service, events } = setup()
    expect((await service.numbers.mine()).text_usage.used).toBe(6)
    expect(storedState().version).toBe(13)
    expect(events).toEqual([])
  })
})

describe('reading a conversation', () => {
  it('marks its unread messages read once and returns them oldest first', async () => {
    const { service, events } = setup()
    const first = await service.messages.conversation('(312) 555-0153')
    expect(first.messages.map((m) => m.id)).toEqual([11, 12, 14, 13, 6])
    expect(first.messages.at(-1)?.read_at).toBe(NOW.toISOString())
    expect(events).toEqual([{ type: 'sms.read', remote_number: '+13125550153' }])

    await service.messages.conversation('+13125550153')
    expect(events).toHaveLength(1)
    const { conversations } = await service.messages.conversations()
    expect(conversations.find((c) => c.remote_number === '+13125550153')?.unread_count).toBe(0)
  })
})

describe('numbers', () => {
  it('orders a new number only after the active one is burned', async () => {
    const { service, events } = setup()
    await expect(service.numbers.order('+13125550101')).rejects.toThrow(
      'Burn the active preview number before choosing another.',
    )
    expect(await service.numbers.burn()).toEqual({ released: true, preview_bypass: true })
    expect((await service.numbers.mine()).number).toBeNull()
    expect((await service.messages.conversations()).conversations).toEqual([])

    expect(await service.numbers.order('(312) 555-0101')).toEqual({ number_id: 46, phone_number: '+13125550101' })
    const { number } = await service.numbers.mine()
    expect(number).toMatchObject({ id: 46, status: 'active', provider_number_id: 'preview-number-46' })
    expect(events.map((e) => e.type)).toEqual(['number.released', 'number.activated'])
    expect(events[0]).toMatchObject({ number_id: 1 })
    expect(storedState()).toMatchObject({ burns: 2, activeNumberId: 46 })
    expect(storedState().numbers[0]).toMatchObject({ status: 'released', provider_status: 'preview released' })
  })

  it.each(['burn', 'release'] as const)('%s without an active number changes nothing', async (operation) => {
    const { service, events } = setup()
    await service.numbers.burn()
    const before = localStorage.getItem(PREVIEW_STATE_KEY)
    expect(await service.numbers[operation]()).toEqual({ already_released: true })
    expect(events).toHaveLength(1)
    expect(localStorage.getItem(PREVIEW_STATE_KEY)).toBe(before)
  })

  it.each([
    ['312', '+13125550101', '+13125550188'],
    ['', '+15550101', '+15550188'],
  ])('search for %j offers five numbers from %s to %s', async (areaCode, first, last) => {
    const { numbers } = await setup().service.numbers.search(areaCode)
    expect(numbers).toHaveLength(5)
    expect(numbers[0]).toEqual({ phone_number: first, locality: 'Preview', region: 'US', features: ['sms', 'voice'] })
    expect(numbers[4].phone_number).toBe(last)
  })
})

describe('contacts', () => {
  it.each([
    ['   ', '(312) 555-0199', 'Enter a contact name.'],
    ['Ada', '555-0199', 'Enter a valid US phone number.'],
    ['Ada', '+44 20 7946 0958', 'Enter a valid US phone number.'],
    ['Ada', '(312) 555-0119', 'That phone number is already saved to a contact.'],
  ])('refuses %j with %j', async (name, phone_number, message) => {
    const { service, events } = setup()
    await expect(service.contacts.create({ name, phone_number })).rejects.toThrow(message)
    expect(events).toEqual([])
  })

  it('adds a contact with a trimmed name and the canonical number, listed by name', async () => {
    const { service, events } = setup()
    const { contact } = await service.contacts.create({ name: '  Abel Quist ', phone_number: '312-555-0199' })
    expect(contact).toEqual({ id: 46, name: 'Abel Quist', phone_number: '+13125550199', created_at: NOW.toISOString() })
    expect(events).toEqual([{ type: 'contact.created', contact }])
    const names = (await service.contacts.list()).contacts.map((c) => c.name)
    expect(names).toHaveLength(11)
    expect(names[0]).toBe('Abel Quist')
    expect(names).toEqual([...names].sort((a, b) => a.localeCompare(b)))
  })
})

describe('sending and calling', () => {
  it('sends a trimmed text that becomes the newest conversation', async () => {
    const { service, events } = setup()
    const { message } = (await service.messages.send('3125550199', '  On my way \n')) as { message: { id: number } }
    expect(message).toMatchObject({ id: 46, body: 'On my way', remote_number: '+13125550199', read_at: NOW.toISOString() })
    expect(events).toEqual([{ type: 'sms.outbound', message }])
    expect((await service.messages.conversations()).conversations[0].remote_number).toBe('+13125550199')
  })

  it.each([
    ['without an active number', true, '+13125550199', 'Choose a preview number before sending a message.'],
    ['to a number that is not a US number', false, '555-0199', 'Enter a valid US phone number.'],
  ])('refuses to send %s', async (_case, burnFirst, to, message) => {
    const { service } = setup()
    if (burnFirst) await service.numbers.burn()
    await expect(service.messages.send(to, 'Hello')).rejects.toThrow(message)
  })

  it('records a finished call at the top of the history and ignores one that never connected', async () => {
    const { service, events } = setup()
    const report = { call_id: null, provider_call_id: null, remote_number: '(312) 555-0127' }
    expect(await service.voice.hangup({ ...report, duration_seconds: 0 })).toEqual({ ok: true, simulated: true })
    expect(events).toEqual([])
    await service.voice.hangup({ ...report, duration_seconds: 65 })
    const { calls } = await service.voice.history()
    expect(calls[0]).toMatchObject({ id: 46, remote_number: '+13125550127', duration_seconds: 65, direction: 'outbound' })
    expect(Date.parse(calls[0].ended_at ?? '') - Date.parse(calls[0].started_at)).toBe(65_000)
    expect(calls.map((c) => c.id).slice(1)).toEqual([1, 30, 31, 32, 34, 33])
    expect(events).toEqual([{ type: 'call.completed' }])
  })
})

describe('operator console', () => {
  it('puts two batches of invite codes with ids 46 to 55 at the front, newest first', async () => {
    const { service, events } = setup()
    await service.admin.generateCodes('invite')
    const second = (await service.admin.generateCodes('invite')) as { codes: { id: number }[] }
    expect(second.codes.map((c) => c.id)).toEqual([55, 54, 53, 52, 51])
    const { codes } = await service.admin.dashboard()
    expect(codes.invite_codes.map((c) => c.id)).toEqual([55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 1, 2, 3])
    expect(codes.invite_codes[9]).toEqual({ id: 46, code: 'INV-SAMPLEX46', used_by: null })
    expect(events).toEqual([
      { type: 'preview.codes.generated', kind: 'invite' },
      { type: 'preview.codes.generated', kind: 'invite' },
    ])
  })

  it('stores settings as text, keeping their order and adding new keys last', async () => {
    const { service, events } = setup()
    await service.admin.updateConfig('ads_enabled', true)
    await service.admin.updateConfig('call_limit_minutes', '10')
    await service.admin.updateConfig('banner_text', 'Hi')
    const { config } = await service.admin.dashboard()
    expect(config.find((entry) => entry.key === 'ads_enabled')?.value).toBe('true')
    expect(config.slice(-2)).toEqual([
      { key: 'all_limits_enabled', value: 'true' },
      { key: 'banner_text', value: 'Hi' },
    ])
    expect(events.map((e) => e.key)).toEqual(['ads_enabled', 'call_limit_minutes', 'banner_text'])
    // 13.1 minutes against the new limit of 10: calling is blocked.
    expect((await service.numbers.mine()).call_usage).toMatchObject({ allowed: false, minutes_remaining: 0 })
  })

  it('shows the operator with the usage of the active number beside the sample member', async () => {
    const { service } = setup()
    const before = await service.admin.dashboard()
    expect(before.users[0]).toMatchObject({ id: 9001, current_number: '+13125550142', unrequited_texts: 6, call_minutes_today: 13.1, burns: 1 })
    expect(before.users[1]).toMatchObject({ id: 9002, current_number: '+12025550171', burns: 2 })
    expect(before.numbers).toEqual([expect.objectContaining({ id: 1, username: 'preview_operator', message_count: 29, call_count: 6 })])
    expect(before.stats.active_numbers).toBe(9)

    await service.numbers.burn()
    const after = await service.admin.dashboard()
    expect(after.users[0]).toMatchObject({ current_number: null, burns: 2 })
    expect(after.numbers).toEqual([])
    expect(after.stats.active_numbers).toBe(8)
  })
})

describe('preview session', () => {
  it('knows the operator only while the preview flag is set', async () => {
    const { service } = setup()
    expect(await service.auth.session()).toEqual({ user: null })
    const { user } = await service.auth.enterPreview()
    expect(user.username).toBe('preview_operator')
    expect(localStorage.getItem('orv_preview_active')).toBe('true')
    expect(await service.auth.session()).toEqual({ user })
    await service.auth.logout()
    expect(await service.auth.session()).toEqual({ user: null })
    expect(localStorage.getItem(PREVIEW_STATE_KEY)).not.toBeNull()
  })

  it('tells the same session at once as it answers when asked', async () => {
    const { service } = setup()
    expect(service.auth.knownSession?.()).toEqual({ user: null })
    const { user } = await service.auth.enterPreview()
    expect(service.auth.knownSession?.()).toEqual({ user })
    expect(service.auth.knownSession?.()).toEqual(await service.auth.session())
    await service.auth.logout()
    expect(service.auth.knownSession?.()).toEqual({ user: null })
  })

  it('reset restores the seed and remembers the preview on this device even when entered without persist', async () => {
    const { service, events } = setup()
    await service.auth.enterPreview({ persist: false })
    expect(sessionStorage.getItem('orv_preview_active')).toBe('true')
    expect(localStorage.getItem('orv_preview_active')).toBeNull()
    await service.contacts.create({ name: 'Abel Quist', phone_number: '3125550199' })

    expect((await service.preview.reset()).user.username).toBe('preview_operator')
    expect(localStorage.getItem('orv_preview_active')).toBe('true')
    expect(sessionStorage.getItem('orv_preview_active')).toBeNull()
    expect((await service.contacts.list()).contacts).toHaveLength(10)
    expect(storedState().nextId).toBe(45)
    expect(events.map((e) => e.type)).toEqual(['contact.created', 'preview.reset'])
  })

  it.each([
    ['login', (s: PreviewServiceClient) => s.auth.login('a', 'b'), 'Online accounts are not connected in this preview. Choose Preview the app.'],
    ['register', (s: PreviewServiceClient) => s.auth.register('a', 'b', 'INV-SAMPLEX01'), 'Online accounts are not connected in this preview. Choose Preview the app.'],
    ['voice token', (s: PreviewServiceClient) => s.voice.token(), 'Preview calling does not request a carrier token.'],
    ['voicemail audio', (s: PreviewServiceClient) => s.voicemails.audio(1), 'Preview voicemail has no carrier recording.'],
  ])('%s is refused', async (_name, call, message) => {
    await expect(call(setup().service)).rejects.toThrow(message)
  })
})

describe('events', () => {
  it('reach every handler in the order they subscribed until each unsubscribes', async () => {
    const service = createPreviewService({ now: () => NOW })
    const calls: string[] = []
    const stopFirst = service.events.subscribe((event) => calls.push(`first ${event.type}`))
    service.events.subscribe((event) => calls.push(`second ${event.type}`))
    await service.admin.updateConfig('ads_enabled', true)
    stopFirst()
    await service.numbers.burn()
    expect(calls).toEqual(['first preview.config.updated', 'second preview.config.updated', 'second number.released'])
  })

  it('keep a throwing handler from failing the saved change or silencing the handlers after it', async () => {
    vi.useFakeTimers()
    try {
      const service = createPreviewService({ now: () => NOW })
      const seen: string[] = []
      service.events.subscribe(() => {
        throw new Error('listener broke')
      })
      service.events.subscribe((event) => seen.push(event.type))
      await expect(service.numbers.burn()).resolves.toMatchObject({ released: true })
      expect(seen).toEqual(['number.released'])
      expect((await service.numbers.mine()).number).toBeNull()
      expect(() => vi.runAllTimers()).toThrow('listener broke')
    } finally {
      vi.useRealTimers()
    }
  })
})
