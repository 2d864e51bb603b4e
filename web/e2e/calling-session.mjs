// One calling session per test for the journeys of calling that comes back: a browser with fake
// devices, a fresh context with the relay double, a signed-in page, and what those journeys ask
// of it. Call inside a describe: it installs the suite's hooks.
import { after, before, beforeEach } from 'node:test'
import { collectPageErrors, fake, launchBrowser, newContext, signIn, targets } from './fixtures.mjs'
import { startRelayDouble } from './relay-double/index.mjs'

export const HOST_WINDOW = { width: 460, height: 760 }
export const DESKTOP = { width: 1280, height: 800 }
export const size = (viewport) => `${viewport.width}x${viewport.height}`

export function callingSession() {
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
    // An answer needs the microphone and the media set up: slow on a loaded machine.
    await relay.waitForRequest('verto.answer', { where: (m) => m.params.callID === callID, timeout: 30_000 })
    await dock().getByText(/^Connected/).waitFor()
    return callID
  }
  return Object.assign(suite, { open, enableCalling, startCall, reconnecting, startCallOffered, dock, registrations, tokens, ringsAndAnswers })
}
