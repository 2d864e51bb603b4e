/* global window, document */
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, fake, launchBrowser, newPage, openPreviewSession, signIn, targets } from './fixtures.mjs'

const STRANGER = '+13125550177'
// The desktop host's window, and a laptop's.
const VIEWPORTS = [
  { width: 460, height: 760 },
  { width: 1280, height: 800 },
]

/** Sends a server event until `landed` holds: a stream being opened may not count as open yet. */
async function deliver(event, landed) {
  for (let attempt = 1; ; attempt += 1) {
    await fake.event(event)
    try {
      return await landed()
    } catch (error) {
      if (attempt >= 5) throw error
    }
  }
}

const waitForTitle = (page, title) => page.waitForFunction((want) => document.title === want, title, { timeout: 3000 })

describe('unread counts', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())
  beforeEach(() => fake.reset())

  for (const viewport of VIEWPORTS) {
    it(`counts messages and voicemails in the title and on the tabs at ${viewport.width}x${viewport.height}`, async () => {
      const page = await newPage(browser, { viewport })
      const errors = collectPageErrors(page)
      const nav = page.getByRole('navigation', { name: 'Primary' })
      await signIn(page, 'river')
      await page.goto(`${targets.api}/contacts`)
      // The default data holds one unread reply from Mara.
      await waitForTitle(page, '(1) Orvane')
      await nav.getByRole('link', { name: 'Messages, 1 unread' }).waitFor()
      await nav.getByRole('link', { name: 'Voicemail', exact: true }).waitFor()
      await fake.waitForRequest((r) => r.path === '/api/events')

      await fake.seed({ voicemails: [{ username: 'river', remote_number: STRANGER }], messages: [{ username: 'river', remote_number: STRANGER, body: 'Is this the bakery?' }] })
      await deliver({ type: 'voicemail.received' }, () => nav.getByRole('link', { name: 'Voicemail, 1 unread' }).waitFor({ timeout: 3000 }))
      await deliver({ type: 'sms.received' }, () => waitForTitle(page, '(3) Orvane'))
      await nav.getByRole('link', { name: 'Messages, 2 unread' }).waitFor()
      // The badge sits on the tab, inside the navigation bar.
      const badge = await nav.getByRole('link', { name: 'Messages, 2 unread' }).boundingBox()
      assert.ok(badge && badge.x >= 0 && badge.x + badge.width <= viewport.width)

      // Reading Mara's thread leaves the stranger's text and the voicemail.
      await nav.getByRole('link', { name: /^Messages/ }).click()
      await page.getByRole('region', { name: 'Conversation list' }).getByRole('button', { name: /Mara Quill/ }).click()
      await page.getByRole('log').getByText('Yes, see you at six.').waitFor()
      await waitForTitle(page, '(2) Orvane')
      await nav.getByRole('link', { name: 'Messages, 1 unread' }).waitFor()
      assert.deepEqual(errors, [])
      await page.context().close()
    })
  }

  it('tells the desktop host every change of the total, and a refusal changes nothing on screen', async () => {
    const page = await newPage(browser, { viewport: VIEWPORTS[0] })
    const errors = collectPageErrors(page)
    await page.addInitScript(() => {
      const sent = []
      window.__unreadSent = sent
      let refusals = 1
      window.__ORVANE_IPC__ = {
        invoke(command, args) {
          if (command !== 'unread_count_set') return new Promise(() => undefined)
          sent.push(args)
          // An older host refuses the command it does not know.
          if (refusals-- > 0) return Promise.reject(new Error('unknown command'))
          return Promise.resolve(null)
        },
        callback: () => 1,
        dropCallback: () => undefined,
      }
    })
    await openPreviewSession(page)
    await page.goto(`${targets.preview}/contacts?mode=preview`)
    await page.waitForFunction(() => /^\(\d+\) Orvane$/.test(document.title))
    const shown = Number(/^\((\d+)\)/.exec(await page.title())[1])
    const sent = () => page.evaluate(() => window.__unreadSent.map((args) => args.count))
    await page.waitForFunction((n) => window.__unreadSent.at(-1)?.count === n, shown)
    assert.ok((await sent()).every((count) => Number.isInteger(count) && count >= 0))

    // Opening an unread conversation lowers the total, on the title and at the host alike.
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: /^Messages/ }).click()
    await page.getByRole('region', { name: 'Conversation list' }).getByRole('button', { name: /unread/ }).first().click()
    await page.waitForFunction((before) => document.title !== `(${before}) Orvane`, shown)
    const now = /^\((\d+)\)/.exec(await page.title())?.[1] ?? '0'
    await page.waitForFunction((n) => window.__unreadSent.at(-1)?.count === n, Number(now))
    assert.ok(Number(now) < shown)
    assert.deepEqual(errors, [])
    await page.context().close()
  })
})
