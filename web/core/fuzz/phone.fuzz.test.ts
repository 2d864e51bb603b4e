import { describe, expect, it } from 'vitest'
import { contactInitials, formatPhoneNumber, normalizePhoneNumber } from '../phone'
import { FUZZ_RUNS, FUZZ_SEED, reportInputs, seededRandom } from './random'

describe('phone readers under generated text', () => {
  it('read back every North American number from its shown and typed forms', () => {
    const random = seededRandom(FUZZ_SEED + 4)
    for (let run = 0; run < FUZZ_RUNS; run++) {
      const digits = `${2 + random.int(8)}${random.text(2, '0123456789')}${2 + random.int(8)}${pad(random.int(1e6), 6)}`
      if (digits.length !== 10) continue
      const canonical = `+1${digits}`
      const typed = random.pick([
        digits,
        `1${digits}`,
        `(${digits.slice(0, 3)}) ${digits.slice(3, 6)}-${digits.slice(6)}`,
        ` +1 ${digits.slice(0, 3)}.${digits.slice(3, 6)}.${digits.slice(6)} `,
      ])
      expect(normalizePhoneNumber(typed), typed).toBe(canonical)
      expect(normalizePhoneNumber(formatPhoneNumber(canonical)), canonical).toBe(canonical)
    }
    reportInputs('phone readers, North American numbers', FUZZ_RUNS)
  })

  it('keeps the canonical form of a number found among other characters', () => {
    // Found by the generator: the digits alone are a valid number in another form.
    const canonical = normalizePhoneNumber('+113.x+107+86;1 +')
    expect(canonical).toBe('+13107861')
    expect(normalizePhoneNumber(canonical)).toBe(canonical)
  })

  it('never throw, and a canonical number stays canonical', () => {
    const random = seededRandom(FUZZ_SEED + 5)
    for (let run = 0; run < FUZZ_RUNS; run++) {
      const text = random.int(2) === 0 ? random.text(24) : random.text(24, '+0123456789 ()-.#*xext;')
      const value: unknown = random.pick([text, Number(text), null, undefined, { toString: () => text }])
      const canonical = normalizePhoneNumber(value)
      expect(typeof canonical).toBe('string')
      if (/^\+\d{8,15}$/.test(canonical)) expect(normalizePhoneNumber(canonical), JSON.stringify(text)).toBe(canonical)
      expect(typeof formatPhoneNumber(value)).toBe('string')
      expect(contactInitials(value).length).toBeGreaterThan(0)
    }
    reportInputs('phone readers, arbitrary text', FUZZ_RUNS)
  })
})

function pad(value: number, width: number): string {
  return String(value).padStart(width, '0')
}
