import { describe, expect, it } from 'vitest'
import { buildExtras, buildSeed } from './seed'
import { loadState, PREVIEW_STATE_KEY } from './state'
import type { PreviewState } from './types'

const NOW = new Date(2025, 5, 3, 14, 0, 0)
const EXTRAS = buildExtras(NOW)

function store(value: unknown): void {
  localStorage.setItem(PREVIEW_STATE_KEY, typeof value === 'string' ? value : JSON.stringify(value))
}

function stored(): PreviewState {
  return JSON.parse(localStorage.getItem(PREVIEW_STATE_KEY) ?? 'null') as PreviewState
}

// A data set as an earlier release kept it: its own records and none of the extras.
function olderState(version: number, nextId?: number) {
  const seed = buildSeed(NOW, EXTRAS)
  return {
    ...seed,
    version,
    nextId,
    contacts: [
      { id: 10, name: 'Nadia Ferrow', phone_number: '+17735550108', created_at: '2025-05-01T10:00:00.000Z' },
      // Already has the number of the extra Rowan Tilby, under another name.
      { id: 31, name: 'Rowan at work', phone_number: '+13125550119', created_at: '2025-05-02T10:00:00.000Z' },
    ],
    messages: [
      { ...seed.messages[0], id: 6, body: 'Kept from before' },
      { ...seed.messages[1], id: 40, body: 'Also kept' },
    ],
    calls: [{ ...seed.calls[0], id: 30, duration_seconds: 12 }],
  }
}

describe('loading a stored version 6 data set', () => {
  it('keeps its own records first and appends only the extras it lacks', () => {
    store(olderState(6, 44))
    const state = loadState(EXTRAS, NOW)

    expect(state.version).toBe(13)
    expect(state.contacts.map((c) => c.name)).toEqual([
      'Nadia Ferrow',
      'Rowan at work',
      'Marta Quennell',
      'Otis Fenwright',
      'Juniper Hale',
      'Casper Lindqvist',
    ])
    expect(state.messages.slice(0, 2).map((m) => m.body)).toEqual(['Kept from before', 'Also kept'])
    // Every extra message but id 6, which the stored set already uses.
    expect(state.messages).toHaveLength(2 + EXTRAS.messages.length - 1)
    expect(state.messages.filter((m) => m.id === 6)).toHaveLength(1)
    expect(state.calls.map((c) => c.id)).toEqual([30, 31, 32, 33, 34])
    expect(state.calls[0].duration_seconds).toBe(12)
    expect(stored()).toEqual(state)
  })

  it.each([
    [undefined, 45],
    [12, 45],
    [80, 80],
  ])('moves a stored nextId of %j to %j', (nextId, expected) => {
    store(olderState(6, nextId))
    expect(loadState(EXTRAS, NOW).nextId).toBe(expected)
  })
})

describe('loading a data set that cannot be used', () => {
  it.each([
    ['nothing stored', null],
    ['version 12', { ...buildSeed(NOW, EXTRAS), version: 12, burns: 40 }],
    ['version 3', { ...buildSeed(NOW, EXTRAS), version: 3, burns: 40 }],
    ['text that is not JSON', '{"version":13,'],
    ['JSON that is not an object', '[13]'],
    ['version 13 without its lists', { version: 13, nextId: 50, user: { id: 1 }, config: {} }],
    ['version 13 with a user without an id', { ...buildSeed(NOW, EXTRAS), user: { id: null, username: 'ida', is_admin: true, created_at: '' } }],
    ['version 13 with a nextId in text', { ...buildSeed(NOW, EXTRAS), nextId: '70' }],
  ])('replaces %s with a fresh seed, written back', (_case, value) => {
    if (value !== null) store(value)
    const state = loadState(EXTRAS, NOW)
    expect(state).toEqual(buildSeed(NOW, EXTRAS))
    expect(stored()).toEqual(state)
  })

  it('uses a current data set as it is', () => {
    const current = { ...buildSeed(NOW, EXTRAS), burns: 40, nextId: 70 }
    store(current)
    expect(loadState(EXTRAS, new Date(2026, 0, 1))).toEqual(current)
  })

  it.each([
    ['contacts', { id: undefined }],
    ['contacts', { phone_number: 3125550142 }],
    ['messages', { id: null }],
    ['calls', { remote_number: undefined }],
    ['numbers', { phone_number: null }],
  ] as const)('drops a stored record of %s with %j and keeps the rest, written back', (member, change) => {
    const seed = buildSeed(NOW, EXTRAS)
    const list = seed[member] as unknown as Record<string, unknown>[]
    const corrupt = { ...seed, [member]: [{ ...list[0], ...change }, ...list.slice(1)] }
    store(corrupt)
    const state = loadState(EXTRAS, NOW)
    expect(state).toEqual({ ...seed, [member]: list.slice(1) })
    expect(stored()).toEqual(state)
  })

  it.each([
    ['contacts', { name: null }, { name: '' }],
    ['messages', { body: null }, { body: '' }],
    ['messages', { timestamp: undefined }, { timestamp: '' }],
    ['calls', { duration_seconds: '61' }, { duration_seconds: 0 }],
  ] as const)('keeps a stored record of %s with %j, given its none value, written back', (member, change, none) => {
    const seed = buildSeed(NOW, EXTRAS)
    const list = seed[member] as unknown as Record<string, unknown>[]
    store({ ...seed, [member]: [{ ...list[0], ...change }, ...list.slice(1)] })
    const state = loadState(EXTRAS, NOW)
    expect(state).toEqual({ ...seed, [member]: [{ ...list[0], ...none }, ...list.slice(1)] })
    expect(stored()).toEqual(state)
  })
})
