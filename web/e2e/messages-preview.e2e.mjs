/* global document, getComputedStyle -- used inside the page */
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, eventually, launchBrowser, seedStorage, storageOf, targets } from './fixtures.mjs'

const NADIA = '+17735550108'
const SUGGESTION_DISMISSED = 'orv_desktop_companion_suggestion_dismissed_v1'
const at = (path) => `${targets.preview}${path}${path.includes('?') ? '&' : '?'}mode=preview`
const threadPath = (number) => `/messages/${encodeURIComponent(number)}`

describe('messages in the preview', () => {
  let browser
  let context
  let page
  let errors
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())
  beforeEach(async () => {
    await context?.close()
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
    page = await context.newPage()
    errors = collectPageErrors(page)
    // An open preview session, and the desktop companion suggestion already dismissed so that it never covers the screen.
    await seedStorage(page, targets.preview, { local: { orv_preview_active: 'true', [SUGGESTION_DISMISSED]: '1' } })
  })

  const list = () => page.getByRole('region', { name: 'Conversation list' })
  const rows = () => list().getByRole('button')
  const field = () => page.locator("[data-orv-message-input='true']")
  const header = () => page.locator('.orv-thread > header')

  it('lists eight conversations in the service order and clears the unread pill of the one opened', async () => {
    await page.goto(at('/messages'))
    await rows().first().getByText('Nadia Ferrow').waitFor()
    assert.equal(await rows().count(), 8)
    const first = rows().first()
    assert.match(await first.textContent(), /1 unread$/)
    await page.getByText('Select a conversation').waitFor()

    await first.click()
    await page.waitForURL((url) => url.pathname === threadPath(NADIA))
    // The address changes first; the screen follows with the next render.
    await eventually(async () => assert.equal(await first.getAttribute('aria-current'), 'true'))
    await first.getByText('unread').waitFor({ state: 'detached' })
    assert.deepEqual(errors, [])
  })

  for (const param of ['3125550142', '(312)%20555-0142']) {
    it(`selects +13125550142 from /messages/${param}`, async () => {
      await page.goto(at(`/messages/${param}`))
      await header().getByRole('heading', { name: '(312) 555-0142' }).waitFor()
      await page.getByRole('button', { name: 'Call (312) 555-0142' }).waitFor()
      await field().fill('Draft for my own number')
      assert.equal((await storageOf(page, 'orv_message_draft:+13125550142')).session, 'Draft for my own number')
    })
  }

  it('composes to a new number, lands in its thread with the panel closed, and the panel stays closed on reload', async () => {
    await page.goto(at('/messages'))
    await page.getByRole('button', { name: 'Compose message' }).click()
    const panel = page.getByRole('form', { name: 'New message' })
    await panel.getByLabel('To').fill('(312) 555-0199')
    await panel.getByLabel('Message').fill('Hello from the preview')
    await panel.getByRole('button', { name: 'Add preview message' }).click()

    await page.waitForURL((url) => url.pathname === threadPath('+13125550199'))
    await page.getByRole('log').getByText('Hello from the preview').waitFor()
    await page.getByText('Preview message added', { exact: true }).waitFor()
    assert.equal(await panel.count(), 0)
    assert.match(await rows().first().textContent(), /\(312\) 555-0199/)

    await page.reload()
    await page.getByRole('log').getByText('Hello from the preview').waitFor()
    assert.equal(await panel.count(), 0)
  })

  it('keeps each conversation its own draft across switching and reload, with Enter and Shift+Enter', async () => {
    await page.goto(at(threadPath(NADIA)))
    await field().fill('   ')
    await field().press('Enter')
    assert.equal(await field().inputValue(), '   ')
    await field().fill('First line')
    await field().press('Shift+Enter')
    await field().pressSequentially('second line')
    assert.equal(await field().inputValue(), 'First line\nsecond line')

    await rows().filter({ hasText: 'Casper Lindqvist' }).click()
    await page.waitForURL((url) => url.pathname === threadPath('+13125550153'))
    // Until the next render the field on screen is still the one of the conversation left.
    await eventually(async () => assert.equal(await field().inputValue(), ''))
    await field().fill('For Casper')

    await page.reload()
    assert.equal(await field().inputValue(), 'For Casper')
    await rows().filter({ hasText: 'Nadia Ferrow' }).click()
    await page.waitForURL((url) => url.pathname === threadPath(NADIA))
    await eventually(async () => assert.equal(await field().inputValue(), 'First line\nsecond line'))

    await field().press('Enter')
    await page.getByRole('log').getByText('First line second line').waitFor()
    assert.equal(await field().inputValue(), '')
    assert.equal((await storageOf(page, `orv_message_draft:${NADIA}`)).session, null)
  })

  it('saves an unnamed number from its thread and shows the name in the header', async () => {
    await page.goto(at(threadPath('+13055550166')))
    await header().getByText('Unnamed number').waitFor()
    await page.getByRole('button', { name: 'Add (305) 555-0166 to contacts' }).click()
    const dialog = page.getByRole('dialog', { name: 'Create contact' })
    assert.equal(await dialog.getByLabel('Contact phone number').inputValue(), '(305) 555-0166')
    await dialog.getByLabel('Contact name').fill('Spoke & Wheel')
    await dialog.getByLabel('Contact name').press('Enter')

    await header().getByRole('heading', { name: 'Spoke & Wheel' }).waitFor()
    await dialog.waitFor({ state: 'detached' })
    assert.equal(await header().getByText('Unnamed number').count(), 0)
    await rows().filter({ hasText: 'Spoke & Wheel' }).waitFor()
  })

  it('brings the conversation list and the contact list back to their offsets after visiting another screen', async () => {
    await page.setViewportSize({ width: 390, height: 520 })
    for (const [path, name] of [
      ['/messages', 'Conversation list'],
      ['/contacts', 'Contact list'],
    ]) {
      await page.goto(at(path))
      const region = page.getByRole('region', { name })
      await region.getByRole('button').first().waitFor()
      const half = await region.evaluate((el) => {
        el.scrollTop = (el.scrollHeight - el.clientHeight) / 2
        return el.scrollTop
      })
      assert.ok(half > 0, `${name} must be able to scroll`)
      await page.waitForFunction((n) => Number(sessionStorage.getItem(n)) > 0, path === '/messages' ? 'orv_messages_scroll_top' : 'orv_contacts_scroll_top')
      await page.getByRole('link', { name: 'Settings' }).click()
      await page.waitForURL((url) => url.pathname === '/settings')
      await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: path === '/messages' ? 'Messages' : 'Contacts' }).click()
      await region.getByRole('button').first().waitFor()
      assert.equal(await region.evaluate((el) => el.scrollTop), half)
    }
  })

  it('on a narrow screen shows the thread alone and turns it into a layer over the keyboard while composing', async () => {
    await page.setViewportSize({ width: 390, height: 800 })
    await page.goto(at(threadPath(NADIA)))
    await field().waitFor()
    assert.equal(await page.getByRole('link', { name: 'Open contacts' }).isVisible(), false)
    assert.equal(await list().isVisible(), false)
    assert.equal(await page.getByRole('heading', { name: 'Messages', level: 1 }).isVisible(), false)

    await field().focus()
    // The on-screen keyboard takes 300 px of the visible viewport.
    await page.setViewportSize({ width: 390, height: 500 })
    await page.waitForFunction(() => document.body.classList.contains('orv-chat-composing'))
    // The class comes with the viewport event itself; the layer's height with the render after it.
    await eventually(async () => {
      const layer = await page.locator('.orv-messages-screen').evaluate((el) => {
        const style = getComputedStyle(el)
        return { position: style.position, height: el.getBoundingClientRect().height, zIndex: style.zIndex }
      })
      assert.deepEqual(layer, { position: 'fixed', height: 500, zIndex: '70' })
    })
    assert.equal(await page.getByRole('navigation', { name: 'Primary', includeHidden: true }).isVisible(), false)
    const composer = await field().boundingBox()
    assert.ok(composer.y + composer.height <= 500, 'the composer sits above the keyboard')

    await page.setViewportSize({ width: 390, height: 800 })
    await page.waitForFunction(() => !document.body.classList.contains('orv-chat-composing'))
    // Shown again by the class at once, and back in the accessibility tree with the next render.
    await eventually(async () => assert.equal(await page.getByRole('navigation', { name: 'Primary' }).isVisible(), true))
    assert.deepEqual(errors, [])
  })
})
