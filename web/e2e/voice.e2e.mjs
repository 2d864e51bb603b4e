/* global window -- used inside the page */
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { collectPageErrors, eventually, fake, launchBrowser, openPreviewSession, seedStorage, signIn, targets } from './fixtures.mjs'
import { startRelayDouble } from './relay-double/index.mjs'

const COMPANION_DISMISSED = { orv_desktop_companion_suggestion_dismissed_v1: '1' }

async function dialledText(page) {
  return page.evaluate(() => sessionStorage.getItem('orv_dialer_number') ?? '')
}

async function press(page, digits) {
  for (const digit of digits) await page.getByRole('button', { name: `Dial ${digit}`, exact: true }).click()
}

/** One browser per suite; each test gets a fresh context and page, prepared by `prepare`. */
function suitePages({ args = [], contextOptions = {}, prepare }) {
  const suite = {}
  before(async () => {
    suite.browser = await launchBrowser(args)
  })
  after(() => suite.browser?.close())
  beforeEach(async () => {
    await suite.context?.close()
    suite.context = await suite.browser.newContext({ viewport: { width: 1280, height: 800 }, ...contextOptions })
    suite.page = await suite.context.newPage()
    suite.errors = collectPageErrors(suite.page)
    await prepare(suite.page)
  })
  return suite
}

describe('calling in the preview', () => {
  const suite = suitePages({
    prepare: async (page) => {
      await openPreviewSession(page)
      await seedStorage(page, targets.preview, { local: COMPANION_DISMISSED })
    },
  })

  it('enables calling without a request, connects a call with the dock, and lists it after the hang-up', async () => {
    const { page, errors } = suite
    // The other screens' code loads in the background at the first idle moment after the frame is
    // up (within 2 s): let it finish before counting, however late that moment comes.
    const inFlight = new Set()
    page.on('request', (request) => inFlight.add(request))
    page.on('requestfinished', (request) => inFlight.delete(request))
    page.on('requestfailed', (request) => inFlight.delete(request))
    await page.goto(`${targets.preview}/dialer?mode=preview`)
    const enable = page.getByRole('button', { name: 'Enable calling' })
    await enable.waitFor()
    await page.waitForFunction(() =>
      window.performance.getEntriesByType('resource').some((entry) => entry.name.includes('/assets/SettingsScreen-')),
    )
    await eventually(() => assert.equal(inFlight.size, 0))
    const requests = []
    page.on('request', (request) => requests.push(request.url()))
    await enable.click()
    await page.getByRole('button', { name: 'Start call' }).waitFor()
    assert.deepEqual(requests, [])

    await press(page, '3125550100')
    await page.getByRole('button', { name: 'Start call' }).click()
    const dock = page.getByRole('region', { name: 'Active call' })
    await dock.getByText('(312) 555-0100').or(dock.getByText('+13125550100')).first().waitFor()
    await dock.getByText(/^Connected/).waitFor()
    // The dock follows the call to another screen and brings the member back.
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Messages' }).click()
    await page.waitForURL(/\/messages/)
    await dock.getByRole('button', { name: 'Return to call origin' }).click()
    await page.waitForURL(/\/dialer\?mode=preview$/)
    await page.getByLabel('Call time').getByText(/^0:0[1-9]$/).waitFor()
    await page.getByRole('button', { name: 'Hang up', exact: true }).click()
    await dock.waitFor({ state: 'detached' })
    assert.equal(await page.evaluate(() => localStorage.getItem('orv_active_call_surface_v1')), null)

    await page.getByRole('button', { name: 'Open call history' }).click()
    const rows = page.getByRole('region', { name: 'Call history list' }).getByRole('listitem')
    await rows.first().waitFor()
    assert.match(await rows.first().innerText(), /\(312\) 555-0100/)
    // Nothing of the provider's SDK was ever fetched in the preview.
    assert.equal(requests.filter((url) => /\/assets\/(?!app\.)[^/]+\.js/.test(url)).length, 0)
    assert.deepEqual(errors, [])
  })

  it('deletes one character at once on a held backspace, then keeps deleting until released', async () => {
    const { page, errors } = suite
    await seedStorage(page, targets.preview, { session: { orv_dialer_number: '31255501429' } })
    await page.goto(`${targets.preview}/dialer?mode=preview`)
    const backspace = page.getByRole('button', { name: 'Backspace number' })
    const box = await backspace.boundingBox()
    // What the press itself left, read as it ends: a slow machine may answer a later read only
    // once the repeat has begun.
    await page.evaluate(() =>
      window.addEventListener('pointerdown', () => (window.__afterPress = sessionStorage.getItem('orv_dialer_number')), { once: true }),
    )
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    await page.mouse.down()
    assert.equal(await page.evaluate(() => window.__afterPress), '3125550142')
    await page.waitForFunction(() => (sessionStorage.getItem('orv_dialer_number') ?? '').length <= 7)
    await page.mouse.up()
    const released = await dialledText(page)
    await page.waitForTimeout(300)
    assert.equal(await dialledText(page), released)
    assert.ok(released.length >= 1 && '3125550142'.startsWith(released))
    assert.deepEqual(errors, [])
  })
})

describe('voicemail against the service', () => {
  const suite = suitePages({
    prepare: async (page) => {
      await fake.reset()
      await fake.seed({
        voicemails: [
          { username: 'river', remote_number: '+13125550177', duration_seconds: 31 },
          { username: 'river', remote_number: '+13125550188', duration_seconds: 9, read_at: new Date().toISOString() },
        ],
      })
      await seedStorage(page, targets.api, { local: COMPANION_DISMISSED })
      await signIn(page, 'river')
    },
  })
  const row = (number) => suite.page.getByRole('listitem').filter({ hasText: number })

  it('plays an unread voicemail, marks it read and reloads the list without its dot', async () => {
    const { page, errors } = suite
    await page.goto(`${targets.api}/voicemail`)
    const unread = row('(312) 555-0177')
    await unread.getByTitle('Unread').waitFor()
    assert.equal(await row('(312) 555-0188').getByTitle('Unread').count(), 0)
    await fake.clearRequests()

    await unread.getByRole('button', { name: 'Play voicemail' }).click()
    await fake.waitForRequest((r) => r.method === 'POST' && /^\/api\/voicemails\/\d+\/read$/.test(r.path))
    await unread.getByTitle('Unread').waitFor({ state: 'detached' })
    const seen = await fake.requests()
    assert.ok(seen.some((r) => r.method === 'GET' && /^\/api\/voicemails\/\d+\/audio$/.test(r.path)))
    assert.ok(seen.some((r) => r.method === 'GET' && r.path === '/api/voicemails'))
    assert.deepEqual(errors, [])
  })

  it('shows a voicemail and a call without a duration, or with a negative one, as 0s', async () => {
    const { page, errors } = suite
    await fake.seed({
      voicemails: [{ username: 'river', remote_number: '+13125550166', omit: ['duration_seconds'] }],
      calls: [
        { username: 'river', remote_number: '+13125550155', direction: 'inbound', omit: ['duration_seconds'] },
        { username: 'river', remote_number: '+13125550144', direction: 'outbound', duration_seconds: -7, display_status: 'Busy' },
      ],
    })
    await page.goto(`${targets.api}/voicemail`)
    await row('(312) 555-0177').waitFor()
    assert.match(await row('(312) 555-0166').innerText(), /· 0s/)

    await page.goto(`${targets.api}/dialer`)
    await page.getByRole('button', { name: 'Open call history' }).click()
    const calls = page.getByRole('region', { name: 'Call history list' }).getByRole('listitem')
    await calls.first().waitFor()
    const shown = await calls.allInnerTexts()
    assert.ok(shown.some((text) => /\(312\) 555-0155/.test(text) && /Missed/.test(text) && /Duration 0s/.test(text)), shown.join(' | '))
    assert.ok(shown.some((text) => /\(312\) 555-0144/.test(text) && /Busy/.test(text) && /Duration 0s/.test(text)), shown.join(' | '))
    assert.deepEqual(errors, [])
  })

  it('disables every delete button until a delete settles', async () => {
    const { page, errors } = suite
    await page.goto(`${targets.api}/voicemail`)
    await row('(312) 555-0177').waitFor()
    let release
    const held = new Promise((resolve) => (release = resolve))
    await page.route(/\/api\/voicemails\/\d+$/, async (route) => {
      await held
      await route.continue()
    })
    await row('(312) 555-0177').getByRole('button', { name: 'Delete voicemail' }).click()
    const buttons = page.getByRole('button', { name: 'Delete voicemail' })
    await page.locator('button[aria-label="Delete voicemail"]:disabled').nth(1).waitFor()
    assert.equal(await page.locator('button[aria-label="Delete voicemail"]:enabled').count(), 0)
    assert.equal(await buttons.count(), 2)
    release()
    await row('(312) 555-0177').waitFor({ state: 'detached' })
    // The reloaded list and the settled delete reach the screen in separate renders.
    await eventually(async () => {
      assert.equal(await buttons.count(), 1)
      assert.equal(await buttons.first().isEnabled(), true)
    })
    assert.deepEqual(errors, [])
  })
})

describe('calling against the service, up to the provider', () => {
  const suite = suitePages({
    // A fake microphone: the engine holds one before it asks for a voice token.
    args: ['--use-fake-device-for-media-stream'],
    contextOptions: { permissions: ['microphone'] },
    prepare: async (page) => {
      await fake.reset()
      await seedStorage(page, targets.api, { local: COMPANION_DISMISSED })
      await signIn(page, 'river')
    },
  })

  it('loads the SDK only once the dialer shows, reaches the relay and reports the time limit', async () => {
    const { page, errors } = suite
    // A relay that never answers the connect request.
    const relay = await startRelayDouble(page.context())
    relay.silence('signalwire.connect')
    const scripts = []
    page.on('request', (request) => request.resourceType() === 'script' && scripts.push(new URL(request.url()).pathname))
    // Screens load as chunks of their own; the provider's SDK is the chunk that holds its call-invite message.
    const isSdk = (path) => readFileSync(join(targets.apiDist, path), 'utf8').includes('verto.invite')
    await page.goto(`${targets.api}/messages`)
    const callLink = page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Call' })
    await callLink.waitFor()
    assert.equal(scripts[0], '/assets/app.js')
    assert.deepEqual(scripts.filter(isSdk), [])
    // Calling is likely on the dialer: the SDK is fetched there, before "Enable calling".
    const sdk = page.waitForRequest((request) => request.resourceType() === 'script' && isSdk(new URL(request.url()).pathname))
    await callLink.click()
    const enable = page.getByRole('button', { name: 'Enable calling' })
    await enable.waitFor()
    await sdk
    assert.deepEqual(relay.received, [])
    await enable.click()
    await fake.waitForRequest((r) => r.method === 'POST' && r.path === '/api/voice/token')

    // The relay stays silent: the SDK keeps waiting until the engine's 15 s limit.
    const banner = page.getByRole('alert')
    await banner.getByText('SignalWire connection timed out. Tap Enable calling to retry.').waitFor({ timeout: 20_000 })
    await page.getByRole('button', { name: 'Enable calling' }).waitFor()
    assert.equal(scripts.filter(isSdk).length, 1)
    assert.equal(scripts.filter((path) => path === '/assets/app.js').length, 1)
    // The SDK opened its socket to the relay host of the token and asked to connect.
    assert.equal(relay.requests('signalwire.connect').length, 1)
    assert.deepEqual(errors, [])
  })
})
