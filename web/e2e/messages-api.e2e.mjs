import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, fake, launchBrowser, seedStorage, signIn, targets } from './fixtures.mjs'

const MARA = '+13125550142'
const STRANGER = '+13125550177'

describe('messages and contacts against the service', () => {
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
    await fake.reset()
    // The desktop companion suggestion would cover the screen part-way through a journey.
    await seedStorage(page, targets.api, { local: { orv_desktop_companion_suggestion_dismissed_v1: '1' } })
  })

  const list = () => page.getByRole('region', { name: 'Conversation list' })
  const thread = () => page.getByRole('log')

  it('shows a message announced on the event stream in the open list and thread, with no action', async () => {
    await signIn(page, 'river')
    await page.goto(`${targets.api}/messages/${encodeURIComponent(MARA)}`)
    await thread().getByText('Yes, see you at six.').waitFor()
    await fake.waitForRequest((r) => r.method === 'GET' && r.path === '/api/events')

    await fake.seed({ messages: [{ username: 'river', remote_number: MARA, body: 'Running five minutes late.' }] })
    await fake.seed({ messages: [{ username: 'river', remote_number: STRANGER, body: 'Is this the bakery?' }] })
    const delivered = await fake.event({ type: 'sms.received' })
    assert.equal(delivered.delivered, 1)

    await thread().getByText('Running five minutes late.').waitFor()
    await list().getByRole('button', { name: /\(312\) 555-0177.*Is this the bakery\?/ }).waitFor()
    assert.deepEqual(errors, [])
  })

  it('turns a number into a name when "contact.created" arrives', async () => {
    await fake.seed({ messages: [{ username: 'river', remote_number: STRANGER, body: 'Is this the bakery?' }] })
    await signIn(page, 'river')
    await page.goto(`${targets.api}/messages/${encodeURIComponent(STRANGER)}`)
    await page.getByText('Unnamed number').waitFor()
    await fake.waitForRequest((r) => r.method === 'GET' && r.path === '/api/events')

    await fake.seed({ contacts: [{ username: 'river', name: 'Corner Bakery', phone_number: STRANGER }] })
    // The stream's request can reach the fake service a moment before the service counts the
    // stream as open: an event sent in that moment reaches nobody, so it is sent again.
    const heading = page.locator('.orv-thread > header').getByRole('heading', { name: 'Corner Bakery' })
    for (let attempt = 1; ; attempt += 1) {
      await fake.event({ type: 'contact.created' })
      try {
        await heading.waitFor({ timeout: 3000 })
        break
      } catch (error) {
        if (attempt === 5) throw error
      }
    }
    await list().getByRole('button', { name: /Corner Bakery/ }).waitFor()
    assert.equal(await page.getByText('Unnamed number').count(), 0)
  })

  it('sends from the thread to the service and says the message is queued', async () => {
    await signIn(page, 'river')
    await page.goto(`${targets.api}/messages/${encodeURIComponent(MARA)}`)
    const field = page.getByRole('textbox', { name: 'Message' })
    await field.fill('  See you there ')
    await field.press('Enter')
    const sent = await fake.waitForRequest((r) => r.method === 'POST' && r.path === '/api/messages/send')
    assert.deepEqual(sent.body, { to: MARA, body: '  See you there ' })
    await page.getByText('Message queued', { exact: true }).waitFor()
    assert.equal(await field.inputValue(), '')
  })

  it('groups the address book with digit groups first and shows a refused contact in the sheet', async () => {
    await fake.reset({ empty: true })
    await fake.seed({
      users: [{ username: 'river' }],
      numbers: [{ username: 'river', phone_number: '+13125550100' }],
      contacts: [
        { name: 'alice', phone_number: '+13125550101' },
        { name: 'Bob', phone_number: '+13125550102' },
        { name: '  carol', phone_number: '+13125550103' },
        { name: '9 Lives', phone_number: '+13125550104' },
      ],
    })
    await signIn(page, 'river')
    await page.goto(`${targets.api}/contacts`)
    const book = page.getByRole('region', { name: 'Contact list' })
    await book.getByText('Bob').waitFor()
    assert.deepEqual(await book.getByRole('heading').allTextContents(), ['9', 'A', 'B', 'C'])

    await fake.fail({ method: 'POST', path: '/api/contacts', status: 409, detail: 'That phone number is already saved to a contact.' })
    await page.getByRole('button', { name: 'Add contact' }).click()
    const dialog = page.getByRole('dialog', { name: 'Create contact' })
    await dialog.getByLabel('Contact name').fill('Bobby')
    await dialog.getByLabel('Contact phone number').fill('(312) 555-0102')
    await dialog.getByRole('button', { name: 'Save contact' }).click()
    await dialog.getByRole('alert').getByText('That phone number is already saved to a contact.').waitFor()
    assert.equal(await dialog.getByLabel('Contact name').inputValue(), 'Bobby')
    const create = await fake.waitForRequest((r) => r.method === 'POST' && r.path === '/api/contacts')
    assert.deepEqual(create.body, { name: 'Bobby', phone_number: '(312) 555-0102' })
  })
})
