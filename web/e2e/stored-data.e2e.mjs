import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, launchBrowser, newPage, openPreviewSession, targets } from './fixtures.mjs'

const STATE_KEY = 'orv_preview_state_v4'

describe('corrupt stored preview data', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())

  it('leaves out the unreadable records and still shows contacts and messages', async () => {
    const page = await newPage(browser)
    const errors = collectPageErrors(page)
    await openPreviewSession(page)
    await page.goto(`${targets.preview}/contacts?mode=preview`)
    await page.getByText('Nadia Ferrow').first().waitFor()

    // Break records the way a damaged or hand-edited store would: a null name, a missing id, a
    // name that is a number, a null message body, a call length in text.
    await page.evaluate((key) => {
      const state = JSON.parse(localStorage.getItem(key))
      const nadia = state.contacts.find((contact) => contact.name === 'Nadia Ferrow')
      nadia.name = null
      state.contacts.push({ name: 'No id', phone_number: '+13125550190', created_at: nadia.created_at })
      state.contacts.push({ id: 999, name: 42, phone_number: '+13125550191', created_at: nadia.created_at })
      state.messages[0].body = null
      state.calls[0].duration_seconds = '61'
      localStorage.setItem(key, JSON.stringify(state))
    }, STATE_KEY)

    await page.reload()
    await page.getByText('Lionel Ashby').first().waitFor()
    await page.getByRole('navigation', { name: 'Primary' }).waitFor()
    assert.equal(await page.getByText('No id').count(), 0)
    for (const [name, route] of [['Messages', '/messages'], ['Contacts', '/contacts']]) {
      await page.getByRole('link', { name: new RegExp(`^${name}(, \\d+ unread)?$`) }).click()
      await page.waitForURL((url) => url.pathname === route)
      await page.getByRole('navigation', { name: 'Primary' }).waitFor()
    }
    assert.equal(await page.getByRole('heading', { name: 'Orvane crashed' }).count(), 0)

    const kept = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), STATE_KEY)
    // A contact without an id cannot be acted on and is dropped; one whose name is unreadable can
    // still be shown and called by its number, so it stays with a plain name.
    assert.equal(kept.contacts.some((contact) => contact.id === undefined), false)
    assert.equal(kept.contacts.some((contact) => typeof contact.name !== 'string'), false)
    assert.equal(kept.contacts.some((contact) => contact.id === 999 && contact.phone_number === '+13125550191'), true)
    assert.equal(kept.messages.some((message) => message.body === null), false)
    assert.deepEqual(errors, [])
    await page.context().close()
  })
})
