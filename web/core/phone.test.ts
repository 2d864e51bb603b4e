import { describe, expect, it } from 'vitest'
import libraryMaxMetadata from 'libphonenumber-js/max/metadata'
import type { Contact } from './records'
import { contactForNumber, contactInitials, formatPhoneNumber, normalizePhoneNumber } from './phone'
import { formatPhoneInput } from './phoneInput'
import { PHONE_METADATA } from './phoneMetadata'

describe('normalizePhoneNumber and formatPhoneNumber', () => {
  it.each([
    // input, canonical, display
    ['312-555-0142', '+13125550142', '(312) 555-0142'],
    ['(312) 555-0142', '+13125550142', '(312) 555-0142'],
    ['3125550142', '+13125550142', '(312) 555-0142'],
    ['13125550142', '+13125550142', '(312) 555-0142'],
    ['1 (312) 555-0142', '+13125550142', '(312) 555-0142'],
    ['  +1 312 555 0142  ', '+13125550142', '(312) 555-0142'],
    // invalid by the metadata, canonical by the ten-digit rule, not placed in the US
    ['(555) 010-0199', '+15550100199', '+1 555 010 0199'],
    // a +1 number of another region is shown internationally
    ['+1 416 323 4567', '+14163234567', '+1 416 323 4567'],
    ['+44 20 7946 0958', '+442079460958', '+44 20 7946 0958'],
    ['+49 30 901820', '+4930901820', '+49 30 901820'],
    ['555-0142', '555-0142', '555-0142'],
    ['+12', '+12', '+12'],
    ['hello', 'hello', 'hello'],
    ['  hello  ', 'hello', '  hello  '],
    ['', '', ''],
  ])('%j normalises to %j and shows as %j', (input, canonical, display) => {
    expect(normalizePhoneNumber(input)).toBe(canonical)
    expect(formatPhoneNumber(input)).toBe(display)
  })

  it.each([
    [undefined, ''],
    [null, ''],
    [3125550142, '+13125550142'],
  ])('converts the non-text argument %j to text first', (input, canonical) => {
    expect(normalizePhoneNumber(input)).toBe(canonical)
    expect(formatPhoneNumber(input)).toBe(canonical ? '(312) 555-0142' : '')
  })
})

describe('formatPhoneInput', () => {
  it.each([
    ['', ''],
    ['312', '(312)'],
    ['312555', '(312) 555'],
    ['3125550142', '(312) 555-0142'],
    ['1312555', '1 (312) 555'],
  ])('shows %j as %j', (typed, shown) => {
    expect(formatPhoneInput(typed)).toBe(shown)
  })
})

describe('contactForNumber', () => {
  const contact = (id: number, name: string, phone_number: string): Contact => ({ id, name, phone_number, created_at: '2024-05-01T12:00:00Z' })
  const orla = contact(1, 'Orla Brenn', '+13125550142')
  const twin = contact(2, 'Second Orla', '+13125550142')
  const typedForm = contact(3, 'Typed Form', '(312) 555-0199')
  const contacts = [orla, twin, typedForm]

  it.each([
    ['(312) 555-0142', orla],
    ['+13125550142', orla],
    ['(312) 555-0199', undefined],
    ['+13125550199', undefined],
    ['hello', undefined],
  ])('looks up %j', (text, found) => {
    expect(contactForNumber(contacts, text)).toBe(found)
  })

  it('finds nothing in an empty or missing list', () => {
    expect(contactForNumber([], '+13125550142')).toBeUndefined()
    expect(contactForNumber(undefined, '+13125550142')).toBeUndefined()
    expect(contactForNumber(null, '+13125550142')).toBeUndefined()
  })
})

describe('contactInitials', () => {
  it.each([
    ['Orla Brenn', 'OB'],
    ['Ida May Fenwick', 'IF'],
    ['zed', 'Z'],
    ['  ada  ', 'A'],
    ['ida\t may\n fenwick', 'IF'],
    ['', '?'],
    ['   ', '?'],
    [undefined, '?'],
  ])('of %j is %j', (name, initials) => {
    expect(contactInitials(name)).toBe(initials)
  })
})

describe('the phone metadata', () => {
  // The build reads the library's JSON file in place of its JavaScript copy; the helpers must judge
  // numbers by the very same numbering plans as the library's full set.
  it('is the library\'s full metadata, every region and number type', () => {
    expect(PHONE_METADATA).toEqual(libraryMaxMetadata)
    expect(Object.keys(PHONE_METADATA.countries).length).toBeGreaterThan(240)
  })
})
