/* global window, document, Document */
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, eventually, fake, launchBrowser, newPage, openPreviewSession, signIn, targets } from './fixtures.mjs'

const MARA = '+13125550142'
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

const waitForTitle = (page, title) => page.waitForFunction((want) => document.title === want, title, { timeout: 10_000 })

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
      // The badge sits on its own tab's icon, not somewhere else in the bar.
      const tab = nav.getByRole('link', { name: 'Messages, 2 unread' })
      const [link, icon, badge] = await Promise.all([tab.boundingBox(), tab.locator('svg').boundingBox(), tab.locator('[data-count]').boundingBox()])
      assert.ok(link && icon && badge)
      const inside = (box, outer) => box.x >= outer.x && box.y >= outer.y - box.height && box.x + box.width <= outer.x + outer.width && box.y + box.height <= outer.y + outer.height
      assert.ok(inside(badge, link), `badge ${JSON.stringify(badge)} outside its tab ${JSON.stringify(link)}`)
      const overlaps = badge.x < icon.x + icon.width + 8 && badge.x + badge.width > icon.x && badge.y < icon.y + icon.height && badge.y + badge.height > icon.y - 8
      assert.ok(overlaps, `badge ${JSON.stringify(badge)} away from the icon ${JSON.stringify(icon)}`)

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

/** Records every notification the page shows (title, body, tag) beside showing it. */
function recordNotifications() {
  const hasFocus = Document.prototype.hasFocus
  Document.prototype.hasFocus = function () {
    return window.__away ? false : hasFocus.call(this)
  }
  const shown = []
  window.__notifications = shown
  const Real = window.Notification
  window.Notification = class extends Real {
    constructor(title, options) {
      super(title, options)
      shown.push({ title, body: options?.body, tag: options?.tag, notification: this })
    }
  }
}
const notificationsOf = (page) => page.evaluate(() => window.__notifications.map(({ title, body, tag }) => ({ title, body, tag })))

describe('notifications while the window is out of sight', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())
  beforeEach(() => fake.reset())

  for (const viewport of VIEWPORTS) {
    it(`notifies new texts and voicemails, one per conversation, and follows the Settings switches (${viewport.width}x${viewport.height})`, async () => {
      const page = await newPage(browser, { viewport, permissions: ['notifications'] })
      const errors = collectPageErrors(page)
      await page.addInitScript(recordNotifications)
      await signIn(page, 'river')
      await page.goto(`${targets.api}/contacts`)
      await waitForTitle(page, '(1) Orvane')
      await fake.waitForRequest((r) => r.path === '/api/events')

      // Looked at: nothing is notified.
      await fake.seed({ messages: [{ username: 'river', remote_number: STRANGER, body: 'Is this the bakery?' }] })
      await deliver({ type: 'sms.received' }, () => waitForTitle(page, '(2) Orvane'))
      assert.deepEqual(await notificationsOf(page), [])

      // The member looks at another window.
      // (The window system's focus is what the page is told; a headless page keeps it, and every
      // click of the test would hand it back.)
      const lookAway = () => page.evaluate(() => (window.__away = true))
      await lookAway()

      const tag = `orvane-message-${STRANGER}`
      await fake.seed({ messages: [{ username: 'river', remote_number: STRANGER, body: 'Hello?' }] })
      await deliver({ type: 'sms.received' }, () => waitForTitle(page, '(3) Orvane'))
      await fake.seed({ messages: [{ username: 'river', remote_number: MARA, body: 'On my way.' }] })
      await deliver({ type: 'sms.received' }, () => waitForTitle(page, '(4) Orvane'))
      await fake.seed({ voicemails: [{ username: 'river', remote_number: MARA }] })
      await deliver({ type: 'voicemail.received' }, () => waitForTitle(page, '(5) Orvane'))
      await eventually(async () =>
        assert.deepEqual(await notificationsOf(page), [
          { title: '(312) 555-0177', body: 'Hello?', tag },
          { title: 'Mara Quill', body: 'On my way.', tag: `orvane-message-${MARA}` },
          { title: 'New voicemail', body: 'Mara Quill', tag: `orvane-voicemail-${MARA}` },
        ]),
      )

      // A click brings the window forward on that thread.
      await page.evaluate(() => window.__notifications[0].notification.dispatchEvent(new Event('click')))
      await page.waitForURL(`**/messages/${encodeURIComponent(STRANGER)}`)
      await page.getByRole('log').getByText('Hello?').waitFor()
      await page.evaluate(() => window.__notifications[2].notification.dispatchEvent(new Event('click')))
      await page.waitForURL('**/voicemail')

      // Text previews off: the notification keeps the text to itself. Notifications off: none.
      await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Settings' }).click()
      const card = page.getByRole('region', { name: 'Notifications and sounds' })
      await card.getByRole('switch', { name: 'Show message text in notifications' }).uncheck()
      await lookAway()
      await fake.seed({ messages: [{ username: 'river', remote_number: STRANGER, body: 'Secret plans' }] })
      await deliver({ type: 'sms.received' }, () => eventually(async () => assert.equal((await notificationsOf(page)).length, 4), { timeout: 3000 }))
      assert.deepEqual((await notificationsOf(page))[3], { title: '(312) 555-0177', body: 'New message', tag })
      await card.getByRole('switch', { name: 'Message notifications' }).uncheck()
      await fake.seed({ messages: [{ username: 'river', remote_number: STRANGER, body: 'Anyone?' }] })
      const before = await page.title()
      await deliver({ type: 'sms.received' }, () => page.waitForFunction((t) => document.title !== t, before, { timeout: 3000 }))
      assert.equal((await notificationsOf(page)).length, 4)
      assert.equal(await page.evaluate(() => [localStorage.getItem('orv_message_notifications_v1'), localStorage.getItem('orv_message_previews_v1')].join()), 'off,off')
      assert.deepEqual(errors, [])
      await page.context().close()
    })
  }
})
