/* global document, Element, MutationObserver, Node, window -- used inside the page */
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { PASSWORD, collectPageErrors, fake, launchBrowser, newContext, seedStorage, signIn, storageOf, targets } from './fixtures.mjs'

const DISMISSED_KEY = 'orv_desktop_companion_suggestion_dismissed_v1'
const framed = (page) => page.getByRole('navigation', { name: 'Primary' }).waitFor()

describe('settings in the preview', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())

  async function previewPage({ suggestion = false } = {}) {
    const context = await newContext(browser, { companionSuggestion: suggestion })
    const page = await context.newPage()
    await seedStorage(page, targets.preview, { local: { orv_preview_active: 'true' } })
    return { context, page }
  }

  it('resets the preview: the number is back, a draft typed before is gone, and contacts are shown', async () => {
    const { context, page } = await previewPage()
    const errors = collectPageErrors(page)
    await page.goto(`${targets.preview}/messages/+17735550108?mode=preview`)
    await page.getByRole('textbox', { name: 'Message' }).fill('a draft from before the reset')
    assert.equal((await storageOf(page, 'orv_message_draft:+17735550108')).session, 'a draft from before the reset')

    await page.getByRole('link', { name: 'Settings' }).click()
    const section = page.locator('#number')
    await section.getByRole('button', { name: 'Burn number' }).click()
    await page.getByRole('dialog').getByRole('button', { name: 'Burn number' }).click()
    await section.getByRole('heading', { name: 'Start with a number.' }).waitFor()

    await page.getByRole('button', { name: 'Reset preview' }).click()
    await page.waitForURL((url) => url.pathname === '/contacts')
    await page.getByText('Preview reset', { exact: true }).waitFor()
    assert.equal((await storageOf(page, 'orv_message_draft:+17735550108')).session, null)

    await page.getByRole('link', { name: 'Settings' }).click()
    await section.getByText('(312) 555-0142').waitFor()
    await page.goto(`${targets.preview}/messages/+17735550108?mode=preview`)
    assert.equal(await page.getByRole('textbox', { name: 'Message' }).inputValue(), '')
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('closes the About dialog on Escape and on the backdrop, but not on a press inside it', async () => {
    const { context, page } = await previewPage()
    await page.goto(`${targets.preview}/settings?mode=preview`)
    const about = page.getByRole('dialog', { name: 'About Orvane' })
    const open = async () => {
      await page.getByRole('button', { name: 'About Orvane' }).click()
      await about.waitFor()
    }

    await open()
    const links = about.getByRole('navigation', { name: 'Orvane information and legal pages' }).getByRole('link')
    assert.equal(await links.count(), 6)
    assert.equal(await links.first().getAttribute('target'), '_blank')
    await about.getByText('Orvane is the public brand. Quillmere LLC is the legal entity.').click()
    assert.equal(await about.isVisible(), true)
    await page.keyboard.press('Escape')
    await about.waitFor({ state: 'detached' })

    await open()
    const panel = await about.boundingBox()
    // A point on the backdrop above the panel.
    await page.mouse.click(panel.x + panel.width / 2, Math.max(2, panel.y / 2))
    await about.waitFor({ state: 'detached' })
    await context.close()
  })

  it('offers the desktop companion 900 ms after the frame, and not again once kept in the browser', async () => {
    const { context, page } = await previewPage({ suggestion: true })
    const suggestion = page.getByRole('dialog', { name: 'Keep calls visible on your PC' })
    // Stamp when the frame and the suggestion first reach the page. The frame is stamped in the
    // very call that inserts it, before its effects start the timer: an observer's callback
    // would run only after the rest of that work, as late as a loaded machine makes it.
    await page.addInitScript(() => {
      const isFrame = (node) =>
        node instanceof Element && (node.matches('nav[aria-label="Primary"]') || node.querySelector('nav[aria-label="Primary"]') !== null)
      for (const name of ['appendChild', 'insertBefore']) {
        const insert = Node.prototype[name]
        Node.prototype[name] = function (node, ...rest) {
          const inserted = insert.call(this, node, ...rest)
          if (!window.__frameAt && this.isConnected && isFrame(node)) window.__frameAt = performance.now()
          return inserted
        }
      }
      new MutationObserver(() => {
        if (!window.__suggestionAt && document.querySelector('[role="dialog"]')) window.__suggestionAt = performance.now()
      }).observe(document, { subtree: true, childList: true })
    })
    await page.goto(`${targets.preview}/contacts?mode=preview`)
    await suggestion.waitFor()
    const { frameAt, suggestionAt } = await page.evaluate(() => ({ frameAt: window.__frameAt, suggestionAt: window.__suggestionAt }))
    assert.ok(frameAt > 0, 'the frame was seen')
    // A timer never fires early; the bound leaves room only for the clocks' coarse resolution.
    assert.ok(suggestionAt - frameAt >= 895, `shown ${suggestionAt - frameAt} ms after the frame`)
    await page.keyboard.press('Escape')
    assert.equal(await suggestion.isVisible(), true)

    await suggestion.getByRole('button', { name: 'Keep using the browser' }).click()
    await suggestion.waitFor({ state: 'detached' })
    assert.equal((await storageOf(page, DISMISSED_KEY)).local, '1')
    await page.clock.install()
    await page.reload()
    await framed(page)
    await page.clock.runFor(2000)
    assert.equal(await suggestion.count(), 0)
    await context.close()
  })

  it('never offers the companion to a phone browser', async () => {
    const context = await newContext(browser, {
      companionSuggestion: true,
      userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 18_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148',
      hasTouch: true,
      isMobile: true,
    })
    const page = await context.newPage()
    await seedStorage(page, targets.preview, { local: { orv_preview_active: 'true' } })
    await page.clock.install()
    await page.goto(`${targets.preview}/contacts?mode=preview`)
    await framed(page)
    await page.clock.runFor(2000)
    assert.equal(await page.getByRole('dialog', { name: 'Keep calls visible on your PC' }).count(), 0)
    await context.close()
  })
})

describe('settings against the service', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())
  beforeEach(() => fake.reset())

  it('signs out, and the next member never sees the first member\'s data, even for an instant', async () => {
    await fake.seed({
      users: [{ username: 'wren' }],
      numbers: [{ username: 'wren', phone_number: '+13125550177' }],
      contacts: [{ username: 'wren', name: 'Ilse Varga', phone_number: '+13125550188' }],
      messages: [{ username: 'wren', remote_number: '+13125550188', direction: 'inbound', body: 'Only wren may read this.' }],
    })
    const context = await newContext(browser)
    const page = await context.newPage()
    await signIn(page, 'river')
    await seedStorage(page, targets.api, { session: { orv_compose_body: 'river was typing' } })
    await page.goto(`${targets.api}/messages`)
    await page.getByText('Yes, see you at six.').first().waitFor()

    await page.getByRole('link', { name: 'Settings' }).click()
    await page.getByRole('button', { name: 'Log Out' }).click()
    await page.waitForURL((url) => url.pathname === '/')
    assert.equal((await storageOf(page, 'orv_token')).local, null)
    assert.equal((await storageOf(page, 'orv_compose_body')).session, null)

    // From here on, record whether anything of river's ever reaches the page.
    await page.evaluate(() => {
      const river = ['Mara Quill', 'see you at six', '555-0100', '555-0142']
      window.__riverSeen = []
      const check = () => {
        const text = document.body.innerText
        for (const mark of river) if (text.includes(mark)) window.__riverSeen.push(mark)
      }
      new MutationObserver(check).observe(document.body, { subtree: true, childList: true, characterData: true })
    })
    await page.getByLabel('Username').fill('wren')
    await page.getByLabel('Password').fill(PASSWORD)
    await page.getByRole('checkbox', { name: 'Usage acknowledgment' }).check()
    await page.getByRole('button', { name: 'Log in' }).click()
    await page.waitForURL((url) => url.pathname === '/contacts')
    await page.getByText('Ilse Varga').waitFor()
    await page.getByRole('link', { name: 'Messages' }).click()
    await page.getByText('Only wren may read this.').first().waitFor()
    await page.getByRole('link', { name: 'Settings' }).click()
    await page.locator('#number').getByText('(312) 555-0177').waitFor()

    assert.deepEqual(await page.evaluate(() => window.__riverSeen), [])
    await context.close()
  })
})
