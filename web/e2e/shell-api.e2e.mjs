import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { PASSWORD, fake, launchBrowser, newContext, seedStorage, signIn, storageOf, targets } from './fixtures.mjs'

const framed = (page) => page.getByRole('navigation', { name: 'Primary' }).waitFor()

async function submitSignIn(page, password, { keep = true } = {}) {
  await page.goto(`${targets.api}/`)
  await page.getByLabel('Username').fill('river')
  await page.getByLabel('Password').fill(password)
  await page.getByRole('checkbox', { name: 'Usage acknowledgment' }).check()
  if (!keep) await page.getByRole('checkbox', { name: 'Keep me logged in' }).uncheck()
  await page.getByRole('button', { name: 'Log in' }).click()
}

describe('shell against the service', () => {
  let browser
  let context
  let page
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())
  beforeEach(async () => {
    await context?.close()
    context = await newContext(browser)
    page = await context.newPage()
    await fake.reset()
  })

  it('shows the service refusal of a wrong password, then signs in with the right one', async () => {
    await submitSignIn(page, 'not the password')
    const alert = page.getByRole('alert')
    await alert.waitFor()
    assert.equal((await alert.textContent()).trim(), 'Invalid username or password')
    assert.equal(new URL(page.url()).pathname, '/')

    await page.getByLabel('Password').fill(PASSWORD)
    await page.getByRole('button', { name: 'Log in' }).click()
    await page.waitForURL((url) => url.pathname === '/contacts')
    await framed(page)
    const login = (await fake.requests()).filter((r) => r.method === 'POST' && r.path === '/api/auth/login')
    assert.deepEqual(login.map((r) => r.body), [
      { username: 'river', password: 'not the password' },
      { username: 'river', password: PASSWORD },
    ])
  })

  it('keeps the token in session storage only when the login is not kept', async () => {
    await seedStorage(page, targets.api, { local: { orv_token: 'left-over' } })
    await submitSignIn(page, PASSWORD, { keep: false })
    await page.waitForURL((url) => url.pathname === '/contacts')
    const token = await storageOf(page, 'orv_token')
    assert.equal(token.local, null)
    assert.match(token.session, /^tok-/)
    // Later requests carry the session's token.
    const mine = await fake.waitForRequest((r) => r.path === '/api/numbers/mine' && r.method === 'GET')
    assert.equal(mine.authorization, `Bearer ${token.session}`)
  })

  it('clears a stored token that the service rejects from both stores and sends /contacts to sign-in', async () => {
    await seedStorage(page, targets.api, { local: { orv_token: 'revoked' }, session: { orv_token: 'revoked-too' } })
    await page.goto(`${targets.api}/contacts`)
    await page.getByRole('heading', { name: 'Log in to your number' }).waitFor()
    assert.equal(new URL(page.url()).pathname, '/')
    assert.deepEqual(await storageOf(page, 'orv_token'), { local: null, session: null })
    const checks = (await fake.requests()).filter((r) => r.path === '/api/auth/me' && r.method === 'GET')
    assert.equal(checks.length, 1)
  })

  it('sends /contacts without a credential to sign-in without a single request to the service', async () => {
    await page.goto(`${targets.api}/contacts`)
    await page.getByRole('heading', { name: 'Log in to your number' }).waitFor()
    assert.equal(new URL(page.url()).pathname, '/')
    assert.deepEqual(await fake.requests({ preflights: true }), [])
  })

  it('sends a member without operator rights from /admin to contacts, with no admin switch', async () => {
    await signIn(page, 'river')
    await page.goto(`${targets.api}/admin`)
    await page.waitForURL((url) => url.pathname === '/contacts')
    await framed(page)
    assert.equal(await page.getByTitle('Admin').count(), 0)
  })

  it('gives operators the admin switch in both directions', async () => {
    await signIn(page, 'ops')
    await page.goto(`${targets.api}/contacts`)
    await page.getByRole('link', { name: 'Open admin' }).click()
    await page.waitForURL((url) => url.pathname === '/admin')
    await page.getByRole('link', { name: 'Return to app' }).click()
    await page.waitForURL((url) => url.pathname === '/contacts')
  })

  it('shows a failing number status in a red banner above the screen', async () => {
    await fake.fail({ method: 'GET', path: '/api/numbers/mine', status: 503, detail: 'Number service is resting' })
    await signIn(page, 'river')
    await page.goto(`${targets.api}/settings`)
    await framed(page)
    await page.getByRole('alert').filter({ hasText: 'Number service is resting' }).waitFor()
  })
})
