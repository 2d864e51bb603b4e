// Calls through the provider's real SDK chunk of the production build, against the relay double.
/* global window, PageTransitionEvent -- used inside the page */
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, eventually, fake, launchBrowser, newContext, signIn, targets } from './fixtures.mjs'
import { startRelayDouble } from './relay-double/index.mjs'

describe('calls over the relay', () => {
  const suite = {}
  before(async () => {
    // A fake microphone: the engine and the SDK each open one.
    suite.browser = await launchBrowser(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'])
  })
  after(() => suite.browser?.close())
  beforeEach(async () => {
    await suite.context?.close()
    await fake.reset()
    suite.context = await newContext(suite.browser, { viewport: { width: 1280, height: 800 }, permissions: ['microphone'] })
    suite.relay = await startRelayDouble(suite.context)
    suite.page = await suite.context.newPage()
    suite.errors = collectPageErrors(suite.page)
    await signIn(suite.page, 'river')
  })

  async function enableCalling(path = '/dialer') {
    const { page, relay } = suite
    await page.goto(`${targets.api}${path}`)
    await page.getByRole('button', { name: 'Enable calling' }).click()
    await page.getByRole('button', { name: 'Start call' }).waitFor({ timeout: 15_000 })
    return relay
  }

  const dock = () => suite.page.getByRole('region', { name: 'Active call' })
  /** The dialer's status line of the call in progress (the engine status in capitals). */
  const dialerStatus = (status) => suite.page.getByText(status.toUpperCase(), { exact: true })

  /** Dials +13125550142 from the dialer; answers the relay's view of the call and the service's call id. */
  async function dialOut() {
    const { page, relay } = suite
    await enableCalling('/dialer/3125550142')
    await page.getByRole('button', { name: 'Start call' }).click()
    const call = await relay.waitForCall()
    return { call, callId: call.userVariables.orvane_call_id }
  }

  /** An outbound call that the carrier reports answered. */
  async function connectedCall() {
    const outbound = await dialOut()
    suite.relay.ring(outbound.call.callID)
    suite.relay.pickUp(outbound.call.callID)
    await fake.callStatus(outbound.callId, 'answered')
    await dock().getByText(/^Connected/).waitFor()
    return outbound
  }

  /** The relay heard the call's hang-up and the offline request before the socket closed. */
  function assertGoodbyeBeforeClose(relay, callID) {
    const order = relay.log.map((entry) => (entry.type === 'message' ? entry.method : entry.type))
    const bye = relay.log.findIndex((e) => e.method === 'verto.bye' && e.message.params.callID === callID)
    const offline = order.indexOf('subscriber.offline')
    const close = order.indexOf('close')
    assert.ok(bye >= 0 && offline >= 0 && bye < close && offline < close, `the relay heard: ${order.join(', ')}`)
  }

  for (const [missing, remove, reason] of [
    ['WebRTC', () => delete window.RTCPeerConnection, /it has no WebRTC/],
    ['a microphone request', () => delete window.MediaDevices.prototype.getUserMedia, /it offers no microphone access/],
  ]) {
    it(`says why a window without ${missing} cannot call, and never registers`, async () => {
      const { page, relay } = suite
      await page.context().addInitScript(remove)
      await page.goto(`${targets.api}/dialer`)
      await page.getByRole('note').getByText(reason).waitFor()
      assert.equal(await page.getByRole('button', { name: 'Enable calling' }).count(), 0)
      // Enter, which starts a call from the dial pad, reaches nothing either.
      await page.getByRole('button', { name: 'Dial 3', exact: true }).click()
      await page.keyboard.press('Enter')
      await page.getByRole('button', { name: 'Dial 1', exact: true }).waitFor()
      assert.equal(relay.sockets, 0)
      assert.equal((await fake.requests()).filter((r) => r.path.startsWith('/api/voice/')).length, 0)
      assert.equal(await page.getByRole('button', { name: 'Start call' }).count(), 0)
      assert.deepEqual(suite.errors, [])
    })
  }

  it('enables calling: the SDK connects to the relay named in the token and registers', async () => {
    const relay = await enableCalling()
    assert.equal(relay.requests('signalwire.connect').length, 1)
    // The token the service minted, whose header names the relay host.
    const token = relay.requests('signalwire.connect')[0].params.authentication.jwt_token
    assert.equal(JSON.parse(Buffer.from(token.split('.')[0], 'base64url')).ch, relay.host)
    assert.equal(relay.requests('subscriber.online').length, 1)
    assert.deepEqual(suite.errors, [])
  })

  it('treats a registration the relay never confirms as timed out, and lets go of the relay', async () => {
    const { page, relay } = suite
    relay.silence('subscriber.online')
    await page.goto(`${targets.api}/dialer`)
    await page.getByRole('button', { name: 'Enable calling' }).click()
    await page.getByRole('alert').getByText('SignalWire registration timed out. Tap Enable calling to retry.').waitFor({ timeout: 20_000 })
    await page.getByRole('button', { name: 'Enable calling' }).waitFor()
    assert.equal(await page.getByRole('button', { name: 'Start call' }).count(), 0)
    await relay.until(() => !relay.connected, { what: 'the client to disconnect' })

    // A relay that answers again lets the member retry.
    relay.answer('subscriber.online')
    await page.getByRole('button', { name: 'Enable calling' }).click()
    await page.getByRole('button', { name: 'Start call' }).waitFor({ timeout: 15_000 })
    assert.deepEqual(suite.errors, [])
  })

  it('places a call through ringing to connected and reports the hang-up', async () => {
    const { page, relay } = suite
    const { call, callId } = await dialOut()
    // The service authorised the call first; the SDK dialled its gateway with the authorisation.
    assert.equal(call.to, `gw-${callId}@fake.example`)
    assert.equal(call.userVariables.orvane_authorization, `auth-${callId}`)
    await dialerStatus('connecting').waitFor()

    relay.ring(call.callID)
    await dialerStatus('ringing').waitFor()
    await dock().getByText(/^Ringing/).waitFor()
    // The gateway's answer is not the callee's: only the carrier says connected.
    relay.pickUp(call.callID)
    await fake.callStatus(callId, 'answered')
    await dialerStatus('connected').waitFor()
    await dock().getByText(/^Connected/).waitFor()

    await fake.clearRequests()
    await page.getByRole('button', { name: 'Hang up', exact: true }).click()
    await dock().waitFor({ state: 'detached' })
    await relay.waitForRequest('verto.bye', { where: (m) => m.params.callID === call.callID })
    const report = await fake.waitForRequest((r) => r.method === 'POST' && r.path === '/api/voice/hangup')
    assert.equal(report.body.call_id, Number(callId))
    assert.equal(report.body.remote_number, '+13125550142')
    assert.ok(report.body.provider_call_id)
    // The carrier's outcome arrives by the poll that outlives the call.
    await fake.callStatus(callId, 'completed')
    await page.getByText('Call ended', { exact: true }).waitFor()
    await page.getByRole('button', { name: 'Start call' }).waitFor()
    assert.deepEqual(suite.errors, [])
  })

  /** An inbound call from +13125550177, answered and connected. */
  async function answeredCall() {
    const { page, relay } = suite
    await enableCalling()
    const callID = relay.offer({ from: '+13125550177' })
    const prompt = page.getByRole('alertdialog', { name: 'Incoming call' })
    await prompt.getByText('+13125550177').waitFor()
    await prompt.getByRole('button', { name: 'Answer' }).click()
    await relay.waitForRequest('verto.answer', { where: (m) => m.params.callID === callID })
    await dock().getByText(/^Connected/).waitFor()
    await prompt.waitFor({ state: 'detached' })
    return callID
  }

  it('ends an answered call the relay never confirms with the reason, and nothing escapes the page when the SDK gives up on it', async () => {
    const { page, relay } = suite
    await enableCalling()
    relay.silence('verto.answer')
    try {
      const callID = relay.offer({ from: '+13125550177' })
      const prompt = page.getByRole('alertdialog', { name: 'Incoming call' })
      await prompt.getByRole('button', { name: 'Answer' }).click()
      await relay.waitForRequest('verto.answer', { where: (m) => m.params.callID === callID })
      const answeredAt = Date.now()
      await page.getByText('The call could not be connected in time.').waitFor({ timeout: 30_000 })
      // The SDK's own limit on the answer's negotiation (20 s) runs out as well.
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, answeredAt + 23_000 - Date.now())))
      assert.deepEqual(suite.errors, [])
    } finally {
      relay.answer('verto.answer')
    }
  })

  it('answers an offer; a second offer during it is declined and the call stays connected until the caller hangs up', async () => {
    const { page, relay } = suite
    const callID = await answeredCall()
    const offered = relay.offer({ from: '+13125550188' })
    // While the offer waits, the dock offers Answer and Decline for it.
    await dock().getByText('+13125550188').waitFor()
    await dock().getByRole('button', { name: 'Answer call' }).waitFor()
    await dock().getByRole('button', { name: 'Decline call' }).click()
    await relay.waitForRequest('verto.bye', { where: (m) => m.params.callID === offered })
    await dock().getByText('+13125550177').waitFor()
    await dock().getByText(/^Connected/).waitFor()
    await dialerStatus('connected').waitFor()
    assert.equal(relay.requests('verto.bye').filter((m) => m.params.callID === callID).length, 0)

    relay.hangUp(callID)
    await dock().waitFor({ state: 'detached' })
    await page.getByRole('button', { name: 'Start call' }).waitFor()
    assert.deepEqual(suite.errors, [])
  })

  /** The device-change listeners on the page's media devices, as the renderer holds them. */
  async function deviceChangeListeners() {
    const cdp = await suite.context.newCDPSession(suite.page)
    try {
      const { result } = await cdp.send('Runtime.evaluate', { expression: 'navigator.mediaDevices' })
      const { listeners } = await cdp.send('DOMDebugger.getEventListeners', { objectId: result.objectId })
      return listeners.filter((listener) => listener.type === 'devicechange').length
    } finally {
      await cdp.detach()
    }
  }
  // The SDK adds and lets go of its watcher a few steps after the call object comes and goes.
  const untilDeviceChangeListeners = (count) =>
    eventually(async () => assert.equal(await deviceChangeListeners(), count), { timeout: 30_000 })

  it("lets go of the SDK's device watcher of each call once the call is over, dialled or answered", async () => {
    const { page, relay } = suite
    await enableCalling('/dialer/3125550142')
    const idle = await deviceChangeListeners()
    await page.getByRole('button', { name: 'Start call' }).click()
    const call = await relay.waitForCall()
    const callId = call.userVariables.orvane_call_id
    relay.ring(call.callID)
    relay.pickUp(call.callID)
    await fake.callStatus(callId, 'answered')
    await dock().getByText(/^Connected/).waitFor()
    // The SDK watches the call's speaker while the call lives.
    await untilDeviceChangeListeners(idle + 1)
    await page.getByRole('button', { name: 'Hang up', exact: true }).click()
    await dock().waitFor({ state: 'detached' })
    await relay.waitForRequest('verto.bye', { where: (m) => m.params.callID === call.callID })
    await fake.callStatus(callId, 'completed')
    await untilDeviceChangeListeners(idle)

    const callID = relay.offer({ from: '+13125550177' })
    await page.getByRole('alertdialog', { name: 'Incoming call' }).getByRole('button', { name: 'Answer' }).click()
    await dock().getByText(/^Connected/).waitFor()
    await untilDeviceChangeListeners(idle + 1)
    relay.hangUp(callID)
    await dock().waitFor({ state: 'detached' })
    await untilDeviceChangeListeners(idle)
    assert.deepEqual(suite.errors, [])
  })

  it('declines an inbound offer at the relay and at the service', async () => {
    const { page, relay } = suite
    await enableCalling()
    const callID = relay.offer()
    await dock().getByRole('button', { name: 'Decline call' }).click()
    await relay.waitForRequest('verto.bye', { where: (m) => m.params.callID === callID })
    await fake.waitForRequest((r) => r.path === '/api/voice/incoming/decline' && r.body.provider_call_id === callID)
    await dock().waitFor({ state: 'detached' })
    await page.getByRole('button', { name: 'Start call' }).waitFor()
    assert.deepEqual(suite.errors, [])
  })

  it('ends the call at the relay and goes offline before disconnecting when the member signs out', async () => {
    const { page, relay } = suite
    const { call } = await connectedCall()
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Settings' }).click()
    await page.getByRole('button', { name: 'Log Out' }).click()
    await relay.until(() => relay.log.some((entry) => entry.type === 'close'), { what: 'the client to disconnect' })
    assertGoodbyeBeforeClose(relay, call.callID)
    assert.deepEqual(suite.errors, [])
  })

  /** Signs out from Settings. */
  async function signOut() {
    const { page } = suite
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Settings' }).click()
    await page.getByRole('button', { name: 'Log Out' }).click()
  }

  // The SDK's own limit for a request the relay never answers; past it, an SDK still holding the
  // session would have reconnected.
  const SDK_REQUEST_LIMIT_MS = 10_000

  /** The socket closes within the time a session may take to end, and no socket opens after it. */
  async function assertSessionEnded(relay) {
    await relay.until(() => relay.log.some((entry) => entry.type === 'close'), { timeout: 6_000, what: 'the client to close its socket' })
    const opened = () => relay.log.filter((entry) => entry.type === 'open').length
    await assert.rejects(
      relay.until(() => opened() > 1, { timeout: SDK_REQUEST_LIMIT_MS + 2_000, what: 'a socket after sign-out' }),
      /timed out waiting for a socket after sign-out/,
      `the relay heard: ${relay.log.map((entry) => (entry.type === 'message' ? entry.method : entry.type)).join(', ')}`,
    )
  }

  it('reaches the relay on sign-out after a call whose media never connected and an offer refused at its deadline', async () => {
    const { relay } = suite
    // The double's answer carries no candidates: the answered call's media never connects.
    const callID = await answeredCall()
    const offered = relay.offer({ from: '+13125550188' })
    await dock().getByText('+13125550188').waitFor()
    // Nobody answers the second offer: the engine refuses it at its deadline, and the relay,
    // done with that offer already, never answers the refusal.
    relay.silence('verto.bye')
    await relay.waitForRequest('verto.bye', { where: (m) => m.params.callID === offered, timeout: 45_000 })
    await dock().getByText('+13125550188').waitFor({ state: 'detached' })
    relay.answer('verto.bye')
    await signOut()
    await assertSessionEnded(relay)
    assertGoodbyeBeforeClose(relay, callID)
    assert.deepEqual(suite.errors, [])
  })

  it('closes the socket on sign-out when the relay answers neither the hang-up nor the offline request', async () => {
    const { relay } = suite
    const callID = await answeredCall()
    relay.silence('verto.bye')
    relay.silence('subscriber.offline')
    await signOut()
    await assertSessionEnded(relay)
    assertGoodbyeBeforeClose(relay, callID)
    assert.deepEqual(suite.errors, [])
  })

  it('ends the call at the relay and goes offline before disconnecting when the page goes away', async () => {
    const { page, relay } = suite
    const callID = await answeredCall()
    // The page's own pagehide: Playwright's socket routing does not outlive a real unload.
    await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false })))
    await relay.until(() => relay.log.some((entry) => entry.type === 'close'), { what: 'the client to disconnect' })
    assertGoodbyeBeforeClose(relay, callID)
    assert.deepEqual(suite.errors, [])
  })
})
