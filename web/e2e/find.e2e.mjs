import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, eventually, fake, launchBrowser, newPage, signIn, targets } from './fixtures.mjs'

const VIEWPORTS = [
  { width: 460, height: 760 },
  { width: 1280, height: 800 },
]

describe('find in conversations and contacts', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())
  beforeEach(async () => {
    await fake.reset()
    await fake.seed({
      contacts: [
        { username: 'river', name: 'Corner Bakery', phone_number: '+13125550177' },
        { username: 'river', name: 'Dr. Okafor', phone_number: '+14155550123' },
      ],
      messages: [{ username: 'river', remote_number: '+14155550123', body: 'Your appointment is confirmed.' }],
    })
  })

  for (const viewport of VIEWPORTS) {
    it(`filters by name, by digits as typed and by loaded message text; Escape clears (${viewport.width}x${viewport.height})`, async () => {
      const page = await newPage(browser, { viewport })
      const errors = collectPageErrors(page)
      await signIn(page, 'river')
      await page.goto(`${targets.api}/contacts`)
      const contacts = page.getByRole('region', { name: 'Contact list' })
      const callButtons = () => contacts.getByRole('button', { name: /^Call / }).evaluateAll((buttons) => buttons.map((b) => b.getAttribute('aria-label')))
      await contacts.getByRole('button', { name: 'Call Mara Quill' }).waitFor()
      const search = page.getByRole('searchbox', { name: 'Search contacts' })
      for (const [query, shown] of [
        ['555 01', ['Call Corner Bakery', 'Call Dr. Okafor', 'Call Mara Quill']],
        ['(312)', ['Call Corner Bakery', 'Call Mara Quill']],
        ['okafor', ['Call Dr. Okafor']],
      ]) {
        await search.fill(query)
        await eventually(async () => assert.deepEqual((await callButtons()).sort(), shown))
      }
      await search.fill('nobody at all')
      await page.getByText('No contacts match.').waitFor()
      await search.press('Escape')
      assert.equal(await search.inputValue(), '')
      await eventually(async () => assert.equal((await callButtons()).length, 3))

      // A thread once opened can be found by any of its texts, not only the newest.
      await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: /^Messages/ }).click()
      const list = page.getByRole('region', { name: 'Conversation list' })
      await list.getByRole('button', { name: /Mara Quill/ }).click()
      await page.getByRole('log').getByText('Are we still on for Friday?').waitFor()
      await page.goBack()
      const find = page.getByRole('searchbox', { name: 'Search conversations' })
      await find.fill('friday')
      await list.getByRole('button', { name: /Mara Quill/ }).waitFor()
      await eventually(async () => assert.equal(await list.getByRole('button').count(), 1))
      await find.fill('(415)')
      await list.getByRole('button', { name: /Dr\. Okafor/ }).waitFor()
      assert.equal(await list.getByRole('button').count(), 1)
      await find.fill('appointment')
      await list.getByRole('button', { name: /Dr\. Okafor/ }).waitFor()
      await find.fill('zzz')
      await list.getByText('No conversations match.').waitFor()
      await find.press('Escape')
      await list.getByRole('button', { name: /Mara Quill/ }).waitFor()
      assert.equal(await list.getByRole('button').count(), 2)
      // The field sits inside the window, above the list.
      const box = await find.boundingBox()
      assert.ok(box && box.x >= 0 && box.x + box.width <= viewport.width)
      assert.deepEqual(errors, [])
      await page.context().close()
    })
  }
})
