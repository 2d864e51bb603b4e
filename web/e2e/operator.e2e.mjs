import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, fake, launchBrowser, newContext, signIn, targets } from './fixtures.mjs'

describe('operator console against the service', () => {
  let browser
  let context
  let page
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())
  beforeEach(async () => {
    await context?.close()
    await fake.reset()
    context = await newContext(browser)
    page = await context.newPage()
    await signIn(page, 'ops')
  })
  after(() => context?.close())

  const openConsole = async () => {
    await page.goto(`${targets.api}/admin`)
    await page.getByRole('heading', { name: 'Admin' }).waitFor()
    await page.getByRole('region', { name: 'Telephony readiness' }).getByText('Fake carrier for end-to-end tests.').waitFor()
  }
  const row = (label) => page.getByRole('region', { name: 'Limits' }).locator('label').filter({ hasText: label })
  const configBodies = async () =>
    (await fake.requests()).filter((r) => r.method === 'PUT' && r.path === '/api/admin/config').map((r) => r.body)

  it('sends a switch as a boolean and a text field as text when it loses focus', async () => {
    await fake.seed({ config: { ads_enabled: 'true' } })
    const errors = collectPageErrors(page)
    await openConsole()

    const ads = row('Ads Enabled').getByRole('checkbox')
    assert.equal(await ads.isChecked(), true)
    // A change loads the console again, and that load puts fresh fields in place of the list,
    // dropping what is typed meanwhile: mark this list to know when the reloaded one is shown.
    await page.getByRole('region', { name: 'Limits' }).evaluate((section) => (section.dataset.e2eEarlierLoad = 'true'))
    await row('Ads Enabled').getByText('Ads Enabled').click()
    await fake.waitForRequest((r) => r.method === 'PUT' && r.path === '/api/admin/config')
    assert.deepEqual(await configBodies(), [{ values: { ads_enabled: false } }])
    await page.locator('section[aria-label="Limits"]:not([data-e2e-earlier-load])').waitFor()
    await row('Ads Enabled').locator('input[type=checkbox]:not(:checked)').waitFor()

    const minutes = row('Call Limit Minutes').getByRole('textbox')
    await minutes.fill('45')
    assert.equal((await configBodies()).length, 1)
    await minutes.blur()
    await fake.waitForRequest((r) => r.method === 'PUT' && r.body?.values?.call_limit_minutes !== undefined)
    assert.deepEqual((await configBodies())[1], { values: { call_limit_minutes: '45' } })
    assert.equal((await fake.state()).config.call_limit_minutes, '45')
    assert.deepEqual(errors, [])
  })

  it('keeps the earlier data under the red box when a load fails, and lists only 30 of 35 codes', async () => {
    await fake.seed({ inviteCodes: Array.from({ length: 34 }, (_, i) => ({ code: `INV-E2E${String(i + 2).padStart(3, '0')}` })) })
    await openConsole()
    const codes = page.getByRole('region', { name: 'Access codes' })
    await codes.getByText('INV-FAKE0001').waitFor()
    assert.equal(await codes.getByRole('listitem').count(), 30)
    assert.equal(await codes.getByText('INV-E2E031').count(), 0)

    await fake.fail({ method: 'GET', path: '/api/admin/codes', status: 503, detail: 'Codes are unavailable right now' })
    await codes.getByRole('button', { name: 'Invite codes' }).click()
    await page.getByRole('alert').getByText('Codes are unavailable right now').waitFor()
    assert.equal(await codes.getByText('INV-FAKE0001').isVisible(), true)
    assert.equal(await page.getByRole('region', { name: 'Users' }).getByText('river').isVisible(), true)
    const generated = (await fake.requests()).filter((r) => r.method === 'POST' && r.path === '/api/admin/invite-codes/generate')
    assert.deepEqual(generated.map((r) => r.body), [{ count: 5 }])
  })
})
