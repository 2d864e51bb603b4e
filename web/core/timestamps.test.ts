import { describe, expect, it } from 'vitest'
import { formatDateTime, formatShortTime, parseServiceTimestamp } from './timestamps'

// Expectations are built from instants and the local calendar, so the tests hold in any time zone.
const labelWithDate = (instant: Date) =>
  new Intl.DateTimeFormat(undefined, { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' }).format(instant)
const labelTimeOnly = (instant: Date) => new Intl.DateTimeFormat(undefined, { hour: 'numeric', minute: '2-digit' }).format(instant)

describe('parseServiceTimestamp', () => {
  it.each([
    ['2024-05-01 13:05', '2024-05-01T13:05:00.000Z'],
    ['2024-05-01T13:05:00.250', '2024-05-01T13:05:00.250Z'],
    ['  2024-05-01 13:05:09.123456  ', '2024-05-01T13:05:09.123Z'],
    ['2024-05-01T13:05:00Z', '2024-05-01T13:05:00.000Z'],
    ['2024-05-01T13:05:00+02:00', '2024-05-01T11:05:00.000Z'],
    ['2024-05-01T13:05:00-0530', '2024-05-01T18:35:00.000Z'],
    ['2024-05-01 13:05:00+00:00', '2024-05-01T13:05:00.000Z'],
    ['2024-02-29', '2024-02-29T00:00:00.000Z'],
  ])('reads %j as %s', (text, iso) => {
    expect(parseServiceTimestamp(text)?.toISOString()).toBe(iso)
  })

  it.each([
    '',
    '   ',
    undefined,
    null,
    'yesterday',
    '12',
    'May 1, 2024 13:05',
    // one-digit seconds are not the zone-less form, and ISO 8601 rejects them too
    '2024-05-01 13:05:7',
    '2024-05-01T13:05:00.250+25:00',
    '2023-02-29T10:00:00Z',
    '2024-13-01T10:00:00Z',
    '2024-05-01T24:30:00Z',
  ])('cannot read %j', (text) => {
    expect(parseServiceTimestamp(text)).toBeUndefined()
  })
})

describe('formatDateTime', () => {
  it('shows month, day, hour and minute of the local time', () => {
    const instant = new Date(Date.UTC(2024, 4, 1, 13, 5))
    expect(formatDateTime('2024-05-01 13:05')).toBe(labelWithDate(instant))
    expect(formatDateTime('2024-05-01T15:05:00+02:00')).toBe(labelWithDate(instant))
  })

  it.each(['', null, undefined, 'not a time'])('shows %j as "Time unavailable"', (text) => {
    expect(formatDateTime(text)).toBe('Time unavailable')
  })
})

describe('formatShortTime', () => {
  const now = new Date(2024, 4, 1, 18, 30)
  it.each([
    ['earlier today', new Date(2024, 4, 1, 0, 15), labelTimeOnly],
    ['later today', new Date(2024, 4, 1, 23, 59), labelTimeOnly],
    ['the same time yesterday', new Date(2024, 3, 30, 18, 30), labelWithDate],
    ['the same day a year before', new Date(2023, 4, 1, 18, 30), labelWithDate],
    ['the same day of another month', new Date(2024, 3, 1, 18, 30), labelWithDate],
  ])('labels an instant of %s', (_case, instant, label) => {
    expect(formatShortTime(instant.toISOString(), now)).toBe(label(instant))
  })

  it('compares with the current time when none is given', () => {
    const instant = new Date()
    expect(formatShortTime(instant.toISOString())).toBe(labelTimeOnly(instant))
  })

  it('shows an unreadable timestamp as "Time unavailable"', () => {
    expect(formatShortTime('', now)).toBe('Time unavailable')
    expect(formatShortTime('soon', now)).toBe('Time unavailable')
  })
})
