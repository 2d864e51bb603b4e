import { describe, expect, it } from 'vitest'
import {
  BAD_ENCODING,
  BAD_NUMBER,
  NO_NUMBER,
  NOT_A_PHONE_LINK,
  TOO_LONG,
  hostLink,
  readPhoneLink,
  type PhoneLink,
} from './phoneLink'
import { linkQueryValue } from './pendingLink'

const tel = (number: string): PhoneLink => ({ kind: 'tel', number })
const sms = (number: string, body = ''): PhoneLink => ({ kind: 'sms', number, body })

describe('reading a phone link', () => {
  const opened: [string, PhoneLink][] = [
    ['tel:+13125550142', tel('+13125550142')],
    ['tel:+1-312-555-0142', tel('+13125550142')],
    ['tel:+1.312.555.0142', tel('+13125550142')],
    ['tel:+1(312)555-0142', tel('+13125550142')],
    ['TEL:+13125550142', tel('+13125550142')],
    ['tel:+1-312-555-0142;ext=1234', tel('+13125550142')],
    ['tel:3125550142;phone-context=+1', tel('+13125550142')],
    ['tel:(312)%20555-0142', tel('+13125550142')],
    ['tel:%2B13125550142', tel('+13125550142')],
    ['tel:13125550142', tel('+13125550142')],
    ['tel:+44-20-7946-0958', tel('+442079460958')],
    ['tel:(555) 010-0199', tel('+15550100199')],
    ['  tel:+13125550142  ', tel('+13125550142')],
    ['sms:+13125550142', sms('+13125550142')],
    ['sms:+13125550142?body=Hello%20there%2C%20Mara', sms('+13125550142', 'Hello there, Mara')],
    ['sms:+13125550142,+17735550108?body=first', sms('+13125550142', 'first')],
    ['sms:312-555-0142;ext=9?body=a%26b%3Dc', sms('+13125550142', 'a&b=c')],
    ['sms:+13125550142?subject=x&BODY=Caf%C3%A9%0Aline%202', sms('+13125550142', 'Café\nline 2')],
    ['sms:+13125550142?body=1+1', sms('+13125550142', '1+1')],
    ['sms:+13125550142?body=', sms('+13125550142')],
  ]
  it.each(opened)('%s opens %o', (uri, link) => {
    expect(readPhoneLink(uri)).toEqual({ ok: true, link })
  })

  const refused: [string, unknown, string][] = [
    ['a script', 'javascript:alert(1)', NOT_A_PHONE_LINK],
    ['a script dressed as a number', 'javascript:tel:+13125550142', NOT_A_PHONE_LINK],
    ['a web address', 'https://example.com/tel:+13125550142', NOT_A_PHONE_LINK],
    ['a mail link', 'mailto:someone@example.com', NOT_A_PHONE_LINK],
    ['nothing', '', NOT_A_PHONE_LINK],
    ['no text at all', undefined, NOT_A_PHONE_LINK],
    ['a scheme with no colon', 'tel+13125550142', NOT_A_PHONE_LINK],
    ['letters in the number', 'tel:1-800-FLOWERS', BAD_NUMBER],
    ['a number with markup', 'tel:+1312<script>', BAD_NUMBER],
    ['a service code', 'tel:*67', BAD_NUMBER],
    ['a short local number', 'tel:555-0142', BAD_NUMBER],
    ['a plus and too few digits', 'tel:+12', BAD_NUMBER],
    ['a plus and too many digits', 'tel:+1234567890123456', BAD_NUMBER],
    ['a North American number one digit short', 'tel:+1312555014', BAD_NUMBER],
    ['a plus inside the number', 'tel:1+3125550142', BAD_NUMBER],
    ['an empty tel link', 'tel:', NO_NUMBER],
    ['a tel link of parameters only', 'tel:;ext=12', NO_NUMBER],
    ['an sms link with no number', 'sms:?body=hello', NO_NUMBER],
    ['an sms link with no recipient before the comma', 'sms:,+13125550142', NO_NUMBER],
    ['bad percent-encoding in the number', 'tel:+1312%ZZ5550142', BAD_ENCODING],
    ['a cut percent-escape in the body', 'sms:+13125550142?body=100%', BAD_ENCODING],
    ['an invalid UTF-8 escape in the body', 'sms:+13125550142?body=%C3%28', BAD_ENCODING],
    ['huge input', `sms:+13125550142?body=${'a'.repeat(5000)}`, TOO_LONG],
    ['a huge number', `tel:${'1'.repeat(5000)}`, TOO_LONG],
  ]
  it.each(refused)('refuses %s', (_case, uri, message) => {
    expect(readPhoneLink(uri)).toEqual({ ok: false, message })
  })
})

describe('a link handed over by the desktop app', () => {
  const cases: [string, unknown, PhoneLink | string][] = [
    ['a tel link', { kind: 'tel', number: '+13125550142' }, tel('+13125550142')],
    ['a number as dialled', { kind: 'tel', number: '(312) 555-0142' }, tel('+13125550142')],
    ['an sms link with a text', { kind: 'sms', number: '+13125550142', body: 'On my way' }, sms('+13125550142', 'On my way')],
    ['an sms link without a text', { kind: 'sms', number: '3125550142' }, sms('+13125550142')],
    ['another kind', { kind: 'mailto', number: '+13125550142' }, NOT_A_PHONE_LINK],
    ['no record', 'tel:+13125550142', NOT_A_PHONE_LINK],
    ['null', null, NOT_A_PHONE_LINK],
    ['a number with letters', { kind: 'tel', number: 'javascript:alert(1)' }, BAD_NUMBER],
    ['no number', { kind: 'sms', number: '', body: 'hi' }, NO_NUMBER],
    ['a number that is no text', { kind: 'tel', number: 3125550142 }, BAD_NUMBER],
    ['a huge text', { kind: 'sms', number: '+13125550142', body: 'x'.repeat(5000) }, TOO_LONG],
  ]
  it.each(cases)('%s', (_case, value, expected) => {
    expect(hostLink(value)).toEqual(typeof expected === 'string' ? { ok: false, message: expected } : { ok: true, link: expected })
  })
})

describe('the link route query', () => {
  const cases: [string, string | null][] = [
    ['?uri=tel%3A%2B13125550142', 'tel:+13125550142'],
    // A "+" the browser left as it was stays a "+": a space would lose a global number.
    ['?uri=tel:+13125550142', 'tel:+13125550142'],
    ['?mode=preview&uri=sms%3A%2B13125550142%3Fbody%3DHi%2520there', 'sms:+13125550142?body=Hi%20there'],
    ['?uri=%E0%A4%A', null],
    ['?url=tel%3A%2B13125550142', null],
    ['', null],
  ]
  it.each(cases)('%s', (search, expected) => {
    expect(linkQueryValue(search)).toBe(expected)
  })
})
