// Calling that comes back by itself: the production build's real SDK against the relay double,
// whose socket drops, whose sessions are taken back or forgotten, and which refuses connections.
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, fake, launchBrowser, newContext, signIn, targets } from './fixtures.mjs'
import { startRelayDouble } from './relay-double/index.mjs'

const HOST_WINDOW = { width: 460, height: 760 }
const DESKTOP = { width: 1280, height: 800 }
const size = (viewport) => `${viewport.width}x${viewport.height}`

describe('calling that comes back by itself', () => {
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

  async function open(viewport) {
    suite.context = await newContext(suite.browser, { viewport, permissions: ['microphone'] })
    suite.relay = await startRelayDouble(suite.context)
    suite.page = await suite.context.newPage()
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

  for (const viewport of [HOST_WINDOW, DESKTOP]) {
    it(`keeps a call through a short drop of the socket, which the SDK takes back (${size(viewport)})`, async () => {
      const { page, relay } = await open(viewport)
      await enableCalling()
      const callID = await ringsAndAnswers('+13125550177')
      relay.drop()
      await relay.until(() => relay.log.some((entry) => entry.type === 'session' && entry.resumed), { what: 'the session to be taken back' })
      // The same session: no new token, no new registration, and the call goes on.
      await dock().getByText(/^Connected/).waitFor()
      assert.equal(await tokens(), 1)
      assert.equal(registrations(), 1)
      // Well past the time the engine gives the SDK to take its session back.
      await page.waitForTimeout(11_000)
      await dock().getByText(/^Connected/).waitFor()
      assert.equal(registrations(), 1)
      await dock().getByRole('button', { name: 'Hang up call' }).click()
      await relay.waitForRequest('verto.bye', { where: (m) => m.params.callID === callID })
      await dock().waitFor({ state: 'detached' })
      await startCallOffered()
      assert.deepEqual(suite.errors, [])
    })

    it(`registers anew when the relay forgot the session, and the next call rings untouched (${size(viewport)})`, async () => {
      const { page, relay } = await open(viewport)
      await enableCalling()
      await ringsAndAnswers('+13125550177')
      relay.drop({ forget: true })
      // The call went with the session: the dock says so, then goes.
      await dock().getByText('Call lost: the connection dropped').waitFor({ timeout: 15_000 })
      await page.getByRole('alert').getByText('The call was lost when the connection to calling dropped.').waitFor()
      await relay.until(() => registrations() === 2 && relay.registered, { timeout: 30_000, what: 'a new registration' })
      assert.equal(await tokens(), 2)
      await dock().waitFor({ state: 'detached', timeout: 15_000 })
      await startCallOffered()
      await ringsAndAnswers('+13125550188')
      assert.deepEqual(suite.errors, [])
    })
  }

  it('keeps trying while the relay refuses new connections, says why, and is back once it takes them', async () => {
    const { page, relay } = await open(DESKTOP)
    await enableCalling()
    relay.refuseConnections()
    relay.drop({ forget: true })
    await reconnecting().waitFor()
    assert.equal(await startCall().getAttribute('aria-disabled'), 'true')
    // The SDK cannot get back in; the engine gives up on the session and tries with new tokens.
    await page
      .getByRole('alert')
      .getByText(/^Calling is not connected: .*\. Trying again automatically\.$/)
      .waitFor({ timeout: 45_000 })
    assert.ok((await tokens()) >= 2, 'a fresh token for the new session')
    assert.ok(relay.refused >= 2, `the relay refused ${relay.refused} connections`)
    await reconnecting().waitFor()
    relay.refuseConnections(false)
    await startCallOffered(60_000)
    await relay.until(() => relay.registered, { what: 'the subscriber to be online again' })
    await page.getByRole('alert').waitFor({ state: 'detached' })
    await ringsAndAnswers('+13125550188')
    assert.deepEqual(suite.errors, [])
  })
})
