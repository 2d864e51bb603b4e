import { after, before, describe, it } from 'node:test'
import { assertEveryScreenAccessible } from './accessibility.mjs'
import { launchBrowser } from './fixtures.mjs'

describe('every screen and dialog under axe on a phone', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())

  it('has no serious finding at 390×844', () => assertEveryScreenAccessible(browser, { width: 390, height: 844 }))
})
