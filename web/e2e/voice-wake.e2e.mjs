// Calling after the network, the machine or the service went away: the production build's real
// SDK against the relay double, with the browser offline, the clock jumped as a sleep would, and
// the fake service refusing the voice token.
/* global window -- used inside the page */
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, fake, launchBrowser, newContext, signIn, targets } from './fixtures.mjs'
import { startRelayDouble } from './relay-double/index.mjs'

const HOST_WINDOW = { width: 460, height: 760 }
const DESKTOP = { width: 1280, height: 800 }
const size = (viewport) => `${viewport.width}x${viewport.height}`

describe('calling after the network, a sleep or a refusal', () => {
  const suite = {}
  before(async () => {
    suite.browser = await launchBrowser(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'])
  })
  after(() => suite.browser?.close())
  beforeEach(async () => {
    await suite.context?.close()
    suite.context = undefined
    await fake.reset()
  })

  async function open(viewport, { clock = false } = {}) {
    suite.context = await newContext(suite.browser, { viewport, permissions: ['microphone'] })
    suite.relay = await startRelayDouble(suite.context)
    suite.page = await suite.context.newPage()
    // The page's clock and timers under Playwright's control; time still flows as usual.
    if (clock) await suite.page.clock.install()
    suite.errors = collectPageErrors(suite.page)
    await signIn(suite.page, 'river')
    return suite
  }

  async function enableCalling(path = '/dialer/3125550142') {
    const { page, relay } = suite
    await page.goto(`${targets.api}${path}`)
    await page.getByRole('button', { name: 'Enable calling' }).click()
    await startCallOffered()
    await relay.until(() => relay.registered, { what: 'the subscriber to be online' })
  }

  const startCall = () => suite.page.getByRole('button', { name: 'Start call' })
  const reconnecting = () => startCall().getByText('Reconnecting calling…')
  /** Start call, offered and usable: calling is registered. */
  async function startCallOffered(timeout = 15_000) {
    await suite.page.locator('button[aria-label="Start call"]:not([aria-disabled])').waitFor({ timeout })
  }
  const dock = () => suite.page.getByRole('region', { name: 'Active call' })
  const registrations = () => suite.relay.requests('subscriber.online').length
  const tokens = async () => (await fake.requests()).filter((r) => r.method === 'POST' && r.path === '/api/voice/token').length

  /** An inbound call offered by the relay rings in the page: the prompt names the caller. */
  async function ringsAndAnswers(from) {
    const { page, relay } = suite
    const callID = relay.offer({ from })
    const prompt = page.getByRole('alertdialog', { name: 'Incoming call' })
    await prompt.getByText(from).waitFor()
    await prompt.getByRole('button', { name: 'Answer' }).click()
    await relay.waitForRequest('verto.answer', { where: (m) => m.params.callID === callID })
    await dock().getByText(/^Connected/).waitFor()
    return callID
  }

  it('stops trying when the service refuses the voice token, and says so', async () => {
    const { page, relay } = await open(DESKTOP)
    await enableCalling()
    await fake.fail({ method: 'POST', path: '/api/voice/token', status: 403, detail: 'Calling is switched off for this member.' })
    relay.drop({ forget: true })
    await page.getByRole('alert').getByText('Calling stopped: Calling is switched off for this member. Tap Enable calling to try again.').waitFor({ timeout: 30_000 })
    await page.getByRole('button', { name: 'Enable calling' }).waitFor()
    assert.equal(await tokens(), 2)
    // Nothing more is tried by itself: not after a while, nor when the network returns.
    await page.evaluate(() => window.dispatchEvent(new Event('online')))
    await page.waitForTimeout(8_000)
    assert.equal(await tokens(), 2)
    assert.equal(registrations(), 1)
    assert.deepEqual(suite.errors, [])
  })

  for (const viewport of [HOST_WINDOW, DESKTOP]) {
    it(`says calling is reconnecting while offline, and is back when online without a new token (${size(viewport)})`, async () => {
      const { page, relay } = await open(viewport)
      await enableCalling()
      await suite.context.setOffline(true)
      await reconnecting().waitFor()
      assert.equal(await startCall().getAttribute('aria-disabled'), 'true')
      await suite.context.setOffline(false)
      await startCallOffered()
      // The relay confirmed the registration the socket kept.
      await relay.until(() => registrations() === 2, { what: 'the registration to be confirmed' })
      assert.equal(await tokens(), 1)
      await ringsAndAnswers('+13125550188')
      assert.equal(await page.getByText('Reconnecting calling…').count(), 0)
      assert.deepEqual(suite.errors, [])
    })
  }

  it('registers anew at once after a sleep, and the next call rings untouched', async () => {
    const { page, relay } = await open(HOST_WINDOW, { clock: true })
    await enableCalling()
    // Five minutes pass at once, as they do for a machine that slept.
    await page.clock.fastForward('05:00')
    await relay.until(() => registrations() === 2 && relay.registered, { timeout: 30_000, what: 'a new registration' })
    assert.equal(await tokens(), 2)
    await startCallOffered()
    await ringsAndAnswers('+13125550188')
    assert.deepEqual(suite.errors, [])
  })
})
