import { describe, expect, it, vi } from 'vitest'
import {
  REDACTED,
  appendDebugLine,
  debugLine,
  relayHostOfToken,
  renderLogValue,
  sdkLoggerAdapter,
  voiceDebugRequested,
} from './debugLog'

function base64Url(json: object): string {
  return btoa(JSON.stringify(json)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')
}

describe('rendering a logged value', () => {
  const long = (n: number) => 'word '.repeat(n).slice(0, n)
  it.each([
    ['a signed token', 'eyJhbGciOi.eyJzdWIiOiIx.c2lnbmF0dXJl', REDACTED],
    ['dotted URL-safe text with two dots', 'a.b.c', REDACTED],
    ['a host name with one dot', 'signalwire.com', 'signalwire.com'],
    ['text of 201 characters', long(201), REDACTED],
    ['text of 200 characters', long(200), long(180)],
    ['text of 190 characters', long(190), long(180)],
    ['an error', new Error('socket closed'), 'socket closed'],
    ['an error quoting a token', new Error('bad a.b.c'), 'bad a.b.c'],
    ['an error that is a token', new Error('x.y.z'), REDACTED],
    ['an object', { type: 'close', code: 1006, reason: 'abnormal', token: 'secret' }, 'close 1006 abnormal'],
    ['an object whose reason is a token', { reason: 'p.q.r' }, REDACTED],
    ['a symbol', Symbol('ws'), 'Symbol(ws)'],
    ['a number', 42, ''],
    ['nothing', undefined, ''],
  ])('%s', (_case, value, expected) => {
    expect(renderLogValue(value)).toBe(expected)
  })
})

describe('the relay host of a token', () => {
  it.each([
    ['its ch claim', `${base64Url({ ch: 'puc.example.test', typ: 'SAT' })}.body.sig`, 'puc.example.test'],
    ['no ch claim', `${base64Url({ typ: 'SAT' })}.body.sig`, 'relay.signalwire.com'],
    ['a header that is not base64', '%%%.body.sig', 'unknown'],
    ['a header that is not JSON', `${btoa('not json')}.body`, 'unknown'],
  ])('reads %s', (_case, token, host) => {
    expect(relayHostOfToken(token)).toBe(host)
  })
})

describe('the log', () => {
  it('keeps the newest 80 lines, each led by the clock', () => {
    let lines: string[] = []
    for (let i = 0; i < 85; i += 1) lines = appendDebugLine(lines, debugLine(`event:${i}`, i % 2 ? `detail ${i}` : undefined))
    expect(lines).toHaveLength(80)
    expect(lines[0]).toMatch(/^\d{2}:\d{2}:\d{2}\.\d{3} event:5 — detail 5$/)
    expect(lines[79]).toMatch(/^\d{2}:\d{2}:\d{2}\.\d{3} event:84$/)
    expect(lines[78]).toMatch(/ event:83 — detail 83$/)
  })

  it('records SDK log calls by level without credentials', () => {
    const record = vi.fn()
    const logger = sdkLoggerAdapter(record)
    logger.warn('connecting with', 'aaa.bbb.ccc', 7, { code: 'E1' })
    logger.debug()
    logger.wsTraffic({ type: 'send', payload: 'x.y.z' })
    expect(record.mock.calls).toEqual([
      ['sdk:warn', `connecting with ${REDACTED} E1`],
      ['sdk:debug', 'event'],
    ])
  })

  it('is on only for voice_debug=1', () => {
    expect(voiceDebugRequested('?voice_debug=1')).toBe(true)
    expect(voiceDebugRequested('?voice_debug=true')).toBe(false)
    expect(voiceDebugRequested('')).toBe(false)
  })
})
