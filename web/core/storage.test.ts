import { act, renderHook } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { clearSessionKeys, clearStored, previewFlag, readStored, tokenStore, useSessionDraft, writeStored } from './storage'

const where = (key: string) => ({ local: localStorage.getItem(key), session: sessionStorage.getItem(key) })

describe('the remember-me rule', () => {
  it.each([
    ['kept login', true, { local: 'new', session: null }],
    ['login for this tab only', false, { local: null, session: 'new' }],
  ])('a %s lives in one store only', (_case, persist, expected) => {
    localStorage.setItem('orv_token', 'old')
    sessionStorage.setItem('orv_token', 'old')
    tokenStore.set('new', persist)
    expect(where('orv_token')).toEqual(expected)
    expect(tokenStore.get()).toBe('new')
  })

  it('moves the token between stores as the choice changes', () => {
    tokenStore.set('tab', false)
    tokenStore.set('kept', true)
    expect(where('orv_token')).toEqual({ local: 'kept', session: null })
    tokenStore.set('tab-again', false)
    expect(where('orv_token')).toEqual({ local: null, session: 'tab-again' })
  })

  it.each([
    [{ local: 'L', session: 'S' }, 'L'],
    [{ local: '', session: 'S' }, 'S'],
    [{ local: null, session: 'S' }, 'S'],
    [{ local: '', session: null }, undefined],
    [{ local: null, session: null }, undefined],
  ])('reads %j as %j', (stores, value) => {
    if (stores.local !== null) localStorage.setItem('orv_token', stores.local)
    if (stores.session !== null) sessionStorage.setItem('orv_token', stores.session)
    expect(readStored('orv_token')).toBe(value)
  })

  it('clears a key from both stores', () => {
    localStorage.setItem('orv_preview_active', 'true')
    sessionStorage.setItem('orv_preview_active', 'true')
    clearStored('orv_preview_active')
    expect(where('orv_preview_active')).toEqual({ local: null, session: null })
  })

  it.each([
    ['true', true],
    ['1', false],
    [null, false],
  ])('counts the preview flag %j as active: %j', (value, active) => {
    if (value !== null) sessionStorage.setItem('orv_preview_active', value)
    expect(previewFlag.active()).toBe(active)
  })

  it.each([
    ['reading', () => readStored('orv_token'), 'getItem'],
    ['writing', () => writeStored('orv_token', 't', true), 'setItem'],
  ] as const)('lets a storage error of %s reach the caller', (_case, use, method) => {
    const refused = new DOMException('The store is not available', 'SecurityError')
    vi.spyOn(Storage.prototype, method).mockImplementation(() => {
      throw refused
    })
    expect(use).toThrow(refused)
  })
})

describe('clearSessionKeys', () => {
  it('removes every session key of the client and leaves local storage alone', () => {
    for (const key of ['orv_runtime_mode', 'orv_token', 'orv_dialer_number', 'orv_message_draft:+13125550142', 'orv_contacts_scroll_top']) {
      sessionStorage.setItem(key, 'x')
    }
    sessionStorage.setItem('other_app', 'kept')
    localStorage.setItem('orv_token', 'remembered')
    localStorage.setItem('orv_preview_state_v4', '{}')
    clearSessionKeys()
    expect(Object.keys(sessionStorage)).toEqual(['other_app'])
    expect(Object.keys(localStorage).sort()).toEqual(['orv_preview_state_v4', 'orv_token'])
  })
})

describe('useSessionDraft', () => {
  it.each([
    ['the stored text', 'stored', 'stored'],
    ['a stored empty text', '', ''],
    ['the initial text when nothing is stored', null, 'initial'],
  ])('starts with %s', (_case, stored, value) => {
    if (stored !== null) sessionStorage.setItem('orv_compose_body', stored)
    const { result } = renderHook(() => useSessionDraft('orv_compose_body', 'initial'))
    expect(result.current[0]).toBe(value)
  })

  it('applies two updaters of one tick to the latest value', () => {
    const { result } = renderHook(() => useSessionDraft('orv_dialer_number'))
    act(() => {
      result.current[1]('31')
      result.current[1]((latest) => `${latest}2`)
      result.current[1]((latest) => `${latest}5`)
    })
    expect(result.current[0]).toBe('3125')
    expect(sessionStorage.getItem('orv_dialer_number')).toBe('3125')
  })

  it('removes the key when set to the empty text', () => {
    sessionStorage.setItem('orv_compose_to', '+1312')
    const { result } = renderHook(() => useSessionDraft('orv_compose_to'))
    act(() => result.current[1](''))
    expect(result.current[0]).toBe('')
    expect(sessionStorage.getItem('orv_compose_to')).toBeNull()
  })

  it('follows its key to another stored draft', () => {
    sessionStorage.setItem('orv_message_draft:+13125550142', 'to Orla')
    sessionStorage.setItem('orv_message_draft:+13125550199', 'to Ida')
    const { result, rerender } = renderHook(({ key }) => useSessionDraft(key), {
      initialProps: { key: 'orv_message_draft:+13125550142' },
    })
    rerender({ key: 'orv_message_draft:+13125550199' })
    expect(result.current[0]).toBe('to Ida')
    act(() => result.current[1]((latest) => `${latest}!`))
    expect(where('orv_message_draft:+13125550199').session).toBe('to Ida!')
    expect(where('orv_message_draft:+13125550142').session).toBe('to Orla')
  })
})
