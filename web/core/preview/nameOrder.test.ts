import { afterEach, describe, expect, it, vi } from 'vitest'
import { compareNames } from './nameOrder'

const sign = (n: number) => Math.sign(n)

/** A seeded generator of names from a few letters in both cases and spaces, to meet ties and prefixes often. */
function names(seed: number, count: number): string[] {
  let state = seed
  const next = () => (state = (state * 1103515245 + 12345) % 2 ** 31) / 2 ** 31
  const alphabet = 'aAbBzZ '
  return Array.from({ length: count }, () => Array.from({ length: Math.floor(next() * 6) }, () => alphabet[Math.floor(next() * alphabet.length)]).join(''))
}

describe('compareNames', () => {
  afterEach(() => vi.unstubAllGlobals())

  it.each([
    ['Ada', 'ada'],
    ['ada', 'Ada'],
    ['Ann Lee', 'Anna'],
    ['anna', 'Ann'],
    ['Zed', 'abe'],
    ['', 'a'],
    [' a', 'a'],
    ['Nadia Ferrow', 'Lionel Ashby'],
    ['aB', 'Ab'],
    ['same', 'same'],
  ])('orders %j and %j as the collator does', (a, b) => {
    expect(sign(compareNames(a, b))).toBe(sign(a.localeCompare(b)))
  })

  it('agrees with the collator on every pair of generated plain names', () => {
    const list = names(7, 300)
    for (const a of list.slice(0, 150)) for (const b of list.slice(150)) expect([a, b, sign(compareNames(a, b))]).toEqual([a, b, sign(a.localeCompare(b))])
  })

  it.each([
    ['Émile', 'Eve'],
    ["O'Neil", 'Oneida'],
    ['Ann-Marie', 'Anna'],
    ['R2', 'Ra'],
  ])('leaves %j and %j to the collator', (a, b) => {
    const localeCompare = vi.spyOn(String.prototype, 'localeCompare')
    expect(sign(compareNames(a, b))).toBe(sign(a.localeCompare(b)))
    expect(localeCompare).toHaveBeenCalledTimes(2)
  })

  it('leaves plain names to the collator under another default language', () => {
    vi.stubGlobal('navigator', { language: 'cs-CZ' })
    const localeCompare = vi.spyOn(String.prototype, 'localeCompare')
    compareNames('Chris', 'Hana')
    expect(localeCompare).toHaveBeenCalledOnce()
  })

  it('does not ask the collator for plain names under English', () => {
    const localeCompare = vi.spyOn(String.prototype, 'localeCompare')
    expect(sign(compareNames('Theo Marchetti', 'Greta Solberg'))).toBe(1)
    expect(localeCompare).not.toHaveBeenCalled()
  })
})
