import { describe, expect, it } from 'vitest'
import { matchesFind } from './find'

const mara = { name: 'Mara Quill', number: '+13125550142', texts: ['See you at six', 'Bring the ladder'] }

describe('find', () => {
  it.each([
    ['', true],
    ['   ', true],
    ['mara', true],
    ['QUILL', true],
    ['ra qu', true],
    ['555 01', true],
    ['(312)', true],
    ['312-555-0142', true],
    ['+1 312', true],
    ['0142', true],
    ['555 09', false],
    ['(415)', false],
    ['ladder', true],
    ['at six', true],
    ['dinner', false],
    // Letters and digits together are text, not a number.
    ['mara 3', false],
  ])('%j matches Mara: %s', (query, expected) => {
    expect(matchesFind(query, mara)).toBe(expected)
  })

  it('matches a number without a name or texts, and never on empty punctuation', () => {
    expect(matchesFind('550', { number: '+13125550177' })).toBe(true)
    expect(matchesFind('( )', { number: '+13125550177' })).toBe(false)
  })
})
