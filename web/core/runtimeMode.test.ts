import { describe, expect, it } from 'vitest'
import { decideRuntimeMode } from './runtimeMode'

interface Case {
  url: string
  defaultMode?: string
  storedMode?: string
  localToken?: string
  sessionToken?: string
  localPreview?: string
  sessionPreview?: string
}

describe('decideRuntimeMode', () => {
  // [what the page finds, the mode, what orv_runtime_mode holds afterwards]
  it.each<[string, Case, 'api' | 'preview', string | null]>([
    ['nothing at all', { url: '/' }, 'api', null],
    ['a default mode of Preview', { url: '/', defaultMode: 'Preview' }, 'preview', null],
    ['a default mode of preview against ?mode=app', { url: '/?mode=app', defaultMode: 'preview' }, 'preview', 'app'],
    ['?mode=preview', { url: '/dialer?mode=preview', localToken: 't' }, 'preview', 'preview'],
    ['?mode=app against a stored preview', { url: '/?mode=app', storedMode: 'preview' }, 'api', 'app'],
    ['a stored preview', { url: '/messages', storedMode: 'preview', localToken: 't' }, 'preview', 'preview'],
    ['an unknown ?mode with a stored preview', { url: '/?mode=demo', storedMode: 'preview' }, 'preview', 'preview'],
    ['the path /preview', { url: '/preview', localToken: 't' }, 'preview', null],
    ['the path /preview with ?mode=app', { url: '/preview?mode=app' }, 'preview', 'app'],
    ['the path /preview/', { url: '/preview/' }, 'api', null],
    ['a remembered preview', { url: '/', localPreview: 'true' }, 'preview', null],
    ['a remembered preview and token', { url: '/', localPreview: 'true', localToken: 't' }, 'api', null],
    ['a remembered preview and an empty token', { url: '/', localPreview: 'true', localToken: '' }, 'preview', null],
    ['a remembered preview and a tab-only token', { url: '/', localPreview: 'true', sessionToken: 't' }, 'preview', null],
    ['a remembered preview with ?mode=app', { url: '/?mode=app', localPreview: 'true' }, 'api', 'app'],
    ['a tab-only preview flag', { url: '/', sessionPreview: 'true' }, 'api', null],
    ['a preview flag other than "true"', { url: '/', localPreview: '1' }, 'api', null],
  ])('with %s', (_case, page, mode, storedAfter) => {
    if (page.storedMode) sessionStorage.setItem('orv_runtime_mode', page.storedMode)
    if (page.localToken !== undefined) localStorage.setItem('orv_token', page.localToken)
    if (page.sessionToken) sessionStorage.setItem('orv_token', page.sessionToken)
    if (page.localPreview) localStorage.setItem('orv_preview_active', page.localPreview)
    if (page.sessionPreview) sessionStorage.setItem('orv_preview_active', page.sessionPreview)
    const url = new URL(page.url, 'https://app.orvane.example')
    expect(decideRuntimeMode({ url, defaultMode: page.defaultMode ?? 'api' })).toBe(mode)
    expect(sessionStorage.getItem('orv_runtime_mode')).toBe(storedAfter)
  })
})
