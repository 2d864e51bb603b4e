import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, fake, launchBrowser, newContext, seedStorage, signIn, targets } from './fixtures.mjs'

describe('number management', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())

  it('burns the fictional number through the dialog, then orders another by area code', async () => {
    const context = await newContext(browser)
    const page = await context.newPage()
    const errors = collectPageErrors(page)
    await seedStorage(page, targets.preview, { local: { orv_preview_active: 'true' } })
    await page.goto(`${targets.preview}/number`)
    await page.waitForURL((url) => url.pathname === '/settings' && url.hash === '#number')
    const section = page.locator('#number')
    await section.getByText('(312) 555-0142').waitFor()

    await section.getByRole('button', { name: 'Burn number' }).click()
    const dialog = page.getByRole('dialog', { name: 'Burn (312) 555-0142?' })
    await dialog.getByText('Preview mode bypasses the real cooldown so the number picker remains testable.').waitFor()
    await dialog.getByRole('button', { name: 'Burn number' }).click()
    await page.getByText('Preview number burned', { exact: true }).waitFor()
    await page.getByText('The real cooldown is bypassed here. Choose another fictional number anytime.', { exact: true }).waitFor()
    assert.equal(await dialog.count(), 0)

    await section.getByRole('heading', { name: 'Start with a number.' }).waitFor()
    await section.getByText('Preview inventory').waitFor()
    const field = section.getByRole('textbox', { name: 'Area code' })
    await field.pressSequentially('31a2')
    assert.equal(await field.inputValue(), '312')
    await section.getByRole('button', { name: 'Search' }).click()
    await section.getByRole('button', { name: /^\(312\) 555-0101/ }).click()

    await page.getByText('Fictional number selected', { exact: true }).waitFor()
    await page.getByText('Preview mode did not contact a carrier.', { exact: true }).waitFor()
    await section.getByRole('heading', { name: 'Your line is ready.' }).waitFor()
    await section.getByText('(312) 555-0101').waitFor()
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('shows a refused burn in the dialog, then releases the number at the service', async () => {
    await fake.reset()
    const context = await newContext(browser)
    const page = await context.newPage()
    await signIn(page, 'river')
    await fake.fail({ method: 'POST', path: '/api/numbers/burn', status: 409, detail: 'Burn cooldown is active.', times: 1 })
    await page.goto(`${targets.api}/settings#number`)
    const section = page.locator('#number')
    await section.getByText('(312) 555-0100').waitFor()

    await section.getByRole('button', { name: 'Burn number' }).click()
    const dialog = page.getByRole('dialog', { name: 'Burn (312) 555-0100?' })
    await dialog.getByText('A new number can be started only after a cooldown of up to 12 hours.').waitFor()
    await dialog.getByRole('button', { name: 'Burn number' }).click()
    await dialog.getByRole('alert').getByText('Burn cooldown is active.').waitFor()

    await dialog.getByRole('button', { name: 'Burn number' }).click()
    await page.getByText('Number released', { exact: true }).waitFor()
    await page.getByText('The number is no longer active.', { exact: true }).waitFor()
    await section.getByRole('heading', { name: 'Start with a number.' }).waitFor()
    const burns = (await fake.requests()).filter((r) => r.method === 'POST' && r.path === '/api/numbers/burn')
    assert.equal(burns.length, 2)
    assert.equal(burns[1].body, null)
    await context.close()
  })
})
