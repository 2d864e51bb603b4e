import { after, before, describe, it } from 'node:test'
import { assertEveryScreenAccessible } from './accessibility.mjs'
import { launchBrowser } from './fixtures.mjs'

describe('every screen and dialog under axe on a desktop', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())

  it('has no serious finding at 1280×800', () => assertEveryScreenAccessible(browser, { width: 1280, height: 800 }))
})
