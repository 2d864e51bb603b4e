/* global document -- used inside the page */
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
    // A change loads the console again. The new code shows when that load is on screen, and the
    // marked checkbox that the same element stands there after it.
    await ads.evaluate((input) => (input.dataset.e2eMark = 'before the load'))
    await fake.seed({ inviteCodes: [{ code: 'INV-RELOAD01' }] })
    await row('Ads Enabled').getByText('Ads Enabled').click()
    await fake.waitForRequest((r) => r.method === 'PUT' && r.path === '/api/admin/config')
    assert.deepEqual(await configBodies(), [{ values: { ads_enabled: false } }])
    await page.getByRole('region', { name: 'Access codes' }).getByText('INV-RELOAD01').waitFor()
    await row('Ads Enabled').locator('input[type=checkbox][data-e2e-mark]:not(:checked)').waitFor()

    const minutes = row('Call Limit Minutes').getByRole('textbox')
    await minutes.fill('45')
    assert.equal((await configBodies()).length, 1)
    await minutes.blur()
    await fake.waitForRequest((r) => r.method === 'PUT' && r.body?.values?.call_limit_minutes !== undefined)
    assert.deepEqual((await configBodies())[1], { values: { call_limit_minutes: '45' } })
    assert.equal((await fake.state()).config.call_limit_minutes, '45')
    assert.deepEqual(errors, [])
  })

  it('reaches every setting with Tab while each change loads the console again, and keeps keys typed during a load', async () => {
    const errors = collectPageErrors(page)
    await openConsole()
    const limits = page.getByRole('region', { name: 'Limits' })
    const codes = page.getByRole('region', { name: 'Access codes' })
    const controls = limits.locator('li input')
    const labels = await limits.locator('li label > span').allInnerTexts()
    assert.equal(labels.length, 11)
    const focusedSetting = () =>
      page.evaluate(() => document.activeElement?.closest('li')?.querySelector('label > span')?.textContent ?? document.activeElement?.tagName)
    // A new invite code on screen tells that the load after a change has been shown.
    let loads = 0
    const afterTheLoad = async (act) => {
      loads += 1
      const code = `INV-STEP${String(loads).padStart(3, '0')}`
      await fake.seed({ inviteCodes: [{ code }] })
      await act()
      await codes.getByText(code).waitFor()
    }

    await controls.first().focus()
    for (const [index, label] of labels.entries()) {
      assert.equal(await focusedSetting(), label)
      const checkbox = (await controls.nth(index).getAttribute('type')) === 'checkbox'
      if (checkbox) {
        await afterTheLoad(() => page.keyboard.press('Space'))
        assert.equal(await focusedSetting(), label, `the focus stays on ${label} through its load`)
      }
      if (index === labels.length - 1) break
      // Leaving a text field sends it and loads again; a checkbox is left without a change.
      if (checkbox) await page.keyboard.press('Tab')
      else await afterTheLoad(() => page.keyboard.press('Tab'))
    }
    const switches = (await configBodies()).filter((body) => typeof Object.values(body.values)[0] === 'boolean')
    assert.equal(switches.length, 6)

    // Keys typed into a second field while the first one's load is running stay in it.
    let release
    const held = new Promise((resolve) => (release = resolve))
    let loadStarted
    const started = new Promise((resolve) => (loadStarted = resolve))
    await page.route(
      (url) => url.pathname === '/api/admin/codes',
      async (route) => {
        loadStarted()
        await held
        await route.continue()
      },
    )
    const count = limits.getByRole('textbox').first()
    const minutes = row('Call Limit Minutes').getByRole('textbox')
    await count.fill('40')
    await minutes.click()
    await started
    await page.keyboard.press('End')
    await page.keyboard.type('9')
    await fake.seed({ inviteCodes: [{ code: 'INV-HELD0001' }] })
    release()
    await codes.getByText('INV-HELD0001').waitFor()
    assert.equal(await minutes.inputValue(), '309')
    assert.equal(await focusedSetting(), 'Call Limit Minutes')
    await page.keyboard.press('Tab')
    await fake.waitForRequest((r) => r.method === 'PUT' && r.body?.values?.call_limit_minutes === '309')
    await page.unrouteAll()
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
