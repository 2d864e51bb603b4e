import { describe, expect, it } from 'vitest'
import { formatDateTime, formatShortTime, parseServiceTimestamp, TIME_UNAVAILABLE } from '../timestamps'
import { FUZZ_RUNS, FUZZ_SEED, reportInputs, seededRandom } from './random'

const pad = (value: number, width = 2) => String(value).padStart(width, '0')

describe('timestamp reader under generated text', () => {
  it('reads every instant back from the forms the service writes, zone and fraction included', () => {
    const random = seededRandom(FUZZ_SEED + 2)
    for (let run = 0; run < FUZZ_RUNS; run++) {
      // Any millisecond from year 1000 to 9999.
      const instant = new Date(Date.UTC(1000, 0, 1) + random.int(Date.UTC(9999, 11, 31) - Date.UTC(1000, 0, 1)))
      const offset = random.pick([0, 60, -300, 330, 525, -720, 840])
      const local = new Date(instant.getTime() + offset * 60_000)
      const zone =
        offset === 0 && random.int(2) === 0
          ? 'Z'
          : `${offset < 0 ? '-' : '+'}${pad(Math.floor(Math.abs(offset) / 60))}${random.pick([':', ''])}${pad(Math.abs(offset) % 60)}`
      const text =
        `${pad(local.getUTCFullYear(), 4)}-${pad(local.getUTCMonth() + 1)}-${pad(local.getUTCDate())}` +
        `${random.pick(['T', ' '])}${pad(local.getUTCHours())}:${pad(local.getUTCMinutes())}:${pad(local.getUTCSeconds())}` +
        `.${pad(local.getUTCMilliseconds(), 3)}${random.pick(['', '0', '999'])}${zone}`
      expect(parseServiceTimestamp(text)?.toISOString(), text).toBe(instant.toISOString())
      expect(parseServiceTimestamp(` ${instant.toISOString()}\n`)?.getTime()).toBe(instant.getTime())
    }
    reportInputs('timestamp reader, written instants', FUZZ_RUNS)
  })

  it('never throws and gives a real instant or none for any text or value', () => {
    const random = seededRandom(FUZZ_SEED + 3)
    const shapes = ['2026-02-29T10:00:00Z', '2024-02-29 23:59:60+01:00', '0000-01-01T00:00Z', '9999-12-31T23:59:59.9999999-23:59']
    for (let run = 0; run < FUZZ_RUNS; run++) {
      const base = random.pick(shapes)
      const mutated = [...base]
      for (let n = random.int(4); n > 0; n--) mutated[random.int(mutated.length)] = random.text(1, '0123456789-:TZ+., z')
      const text = random.int(4) === 0 ? random.text(30) : mutated.join('')
      const value: unknown = random.pick([text, Number(text), { toString: () => text }, null, undefined, [text]])
      const instant = parseServiceTimestamp(value)
      if (instant !== undefined) expect(Number.isNaN(instant.getTime()), String(value)).toBe(false)
      const shown = formatDateTime(value)
      expect(typeof shown).toBe('string')
      expect(shown === TIME_UNAVAILABLE).toBe(instant === undefined)
      expect(formatShortTime(value, 0) === TIME_UNAVAILABLE).toBe(instant === undefined)
    }
    reportInputs('timestamp reader, arbitrary values', FUZZ_RUNS)
  })
})
