/* global window, document, AudioContext, HTMLMediaElement, MediaStream -- used inside the page */
// Living with the phone: ringing and notifications, the in-call tone pad, speaker choice, and
// dialling from the keyboard, over the real SDK and the relay double.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, eventually, fake, launchBrowser, newContext, openPreviewSession, signIn, targets } from './fixtures.mjs'
import { startRelayDouble } from './relay-double/index.mjs'

const MARA = '+13125550142'

/**
 * Watches what the page asks of the browser: every oscillator of its audio graph (started,
 * stopped), every notification it shows, and every audio output an element is routed to.
 */
function installProbes() {
  const oscillators = []
  window.__oscillators = oscillators
  const createOscillator = AudioContext.prototype.createOscillator
  AudioContext.prototype.createOscillator = function () {
    const node = createOscillator.call(this)
    const record = { node, started: false, stopped: false, stopAt: undefined }
    oscillators.push(record)
    const { start, stop } = node
    node.start = function (...args) {
      record.started = true
      return start.apply(this, args)
    }
    node.stop = function (...args) {
      record.stopped = true
      record.stopAt = args[0]
      return stop.apply(this, args)
    }
    return node
  }
  const notifications = []
  window.__notifications = notifications
  const RealNotification = window.Notification
  window.__permissionRequests = 0
  window.Notification = class extends RealNotification {
    constructor(title, options) {
      super(title, options)
      notifications.push({ title, body: options?.body, notification: this })
    }
    static requestPermission(...args) {
      window.__permissionRequests += 1
      return RealNotification.requestPermission(...args)
    }
  }
  const sinks = []
  window.__sinks = sinks
  const setSinkId = HTMLMediaElement.prototype.setSinkId
  HTMLMediaElement.prototype.setSinkId = function (sinkId) {
    sinks.push({ element: this, sinkId })
    return setSinkId.call(this, sinkId)
  }
}

/** The frequencies the page is sounding now: [440, 480] while it rings. */
function sounding(page) {
  return page.evaluate(() =>
    window.__oscillators
      .filter((o) => o.started && !o.stopped)
      .map((o) => o.node.frequency.value)
      .sort(),
  )
}

/** Short beeps: oscillators stopped at a set time as they start. */
function beeps(page) {
  return page.evaluate(() => window.__oscillators.filter((o) => o.started && o.stopAt > 0).length)
}

function notificationsShown(page) {
  return page.evaluate(() => window.__notifications.map(({ title, body }) => ({ title, body })))
}

async function isRinging(page) {
  return (await sounding(page)).join() === '440,480'
}

function browserSuite(args = []) {
  const suite = {}
  before(async () => {
    suite.browser = await launchBrowser(args)
  })
  after(() => suite.browser?.close())
  return suite
}

/** A signed-in member on the Call screen with calling enabled over the relay double. */
async function readyToCall(browser, { permissions = ['microphone'], viewport = { width: 1280, height: 800 } } = {}) {
  await fake.reset()
  const context = await newContext(browser, { permissions, viewport })
  await context.addInitScript(installProbes)
  const relay = await startRelayDouble(context)
  const page = await context.newPage()
  const errors = collectPageErrors(page)
  if (!permissions.includes('notifications')) {
    // Headless Chromium refuses notifications outright, where a member's browser would ask.
    const { targetInfo } = await (await context.newCDPSession(page)).send('Target.getTargetInfo')
    const cdp = await browser.newBrowserCDPSession()
    await cdp.send('Browser.setPermission', { permission: { name: 'notifications' }, setting: 'prompt', origin: targets.api, browserContextId: targetInfo.browserContextId })
    await cdp.detach()
  }
  await signIn(page, 'river')
  await page.goto(`${targets.api}/dialer`)
  const enable = page.getByRole('button', { name: 'Enable calling' })
  await enable.waitFor()
  assert.equal(await page.evaluate(() => window.__permissionRequests), 0, 'nothing is asked on page load')
  await enable.click()
  await page.getByRole('button', { name: 'Start call' }).waitFor({ timeout: 20_000 })
  return { context, relay, page, errors }
}

/** Places a call by keyboard and lets the far end answer it. */
async function connectedCall(page, relay, number = '3125550100') {
  await page.keyboard.type(number)
  await page.keyboard.press('Enter')
  const call = await relay.waitForCall()
  relay.ring(call.callID)
  relay.pickUp(call.callID)
  await fake.callStatus(call.userVariables.orvane_call_id, 'answered')
  await page.getByText('CONNECTED', { exact: true }).waitFor()
  return call
}

describe('ringing for incoming calls', () => {
  const suite = browserSuite(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'])

  it('rings from each offer until it is answered, declined, withdrawn or refused, and only beeps during a call', async () => {
    const { context, relay, page, errors } = await readyToCall(suite.browser)
    assert.equal(await page.evaluate(() => window.__permissionRequests), 1, 'enabling calling asks for notifications')
    assert.equal(await isRinging(page), false)
    const prompt = page.getByRole('alertdialog', { name: 'Incoming call' })

    // Answered.
    let offer = relay.offer({ from: MARA })
    await prompt.waitFor()
    await eventually(async () => assert.equal(await isRinging(page), true))
    await page.getByRole('button', { name: 'Answer', exact: true }).click()
    await eventually(async () => assert.deepEqual(await sounding(page), []))
    await page.getByRole('button', { name: 'Hang up', exact: true }).waitFor()

    // A second offer during that call: one short beep, no ring; declining it leaves the call.
    const waiting = relay.offer({ from: '+13125550177' })
    await page.getByRole('region', { name: 'Active call' }).getByText('+13125550177').waitFor()
    await eventually(async () => assert.equal(await beeps(page), 1))
    assert.equal(await isRinging(page), false)
    await page.getByRole('button', { name: 'Decline', exact: true }).click()
    await fake.waitForRequest((r) => r.path === '/api/voice/incoming/decline' && r.body.provider_call_id === waiting)
    await page.getByRole('button', { name: 'Hang up', exact: true }).click()
    await page.getByRole('button', { name: 'Start call' }).waitFor()

    // Declined.
    offer = relay.offer({ from: MARA })
    await eventually(async () => assert.equal(await isRinging(page), true))
    await page.getByRole('button', { name: 'Decline', exact: true }).click()
    await prompt.waitFor({ state: 'detached' })
    assert.deepEqual(await sounding(page), [])

    // Withdrawn: the caller gave up, which the service reports at the next check.
    offer = relay.offer({ from: MARA })
    await eventually(async () => assert.equal(await isRinging(page), true))
    relay.withdraw(offer)
    await fake.incomingStatus(offer, { ringing: false, normalized_status: 'canceled', display_status: 'Canceled' })
    await prompt.waitFor({ state: 'detached' })
    assert.deepEqual(await sounding(page), [])

    // Refused: nobody answers for 30 seconds.
    offer = relay.offer({ from: MARA })
    await eventually(async () => assert.equal(await isRinging(page), true))
    await prompt.waitFor({ state: 'detached', timeout: 40_000 })
    assert.deepEqual(await sounding(page), [])
    // The page itself refused the invite at the provider; the service was never asked to decline it.
    await eventually(() => assert.ok(relay.requests('verto.bye').some((m) => JSON.stringify(m).includes(offer))))
    assert.equal((await fake.requests()).filter((r) => r.path === '/api/voice/incoming/decline' && r.body.provider_call_id === offer).length, 0)
    assert.deepEqual(await beeps(page), 1)
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('shows a notification while the window is out of focus, whose click brings it forward on the dialer; "Ring for incoming calls" off keeps it silent', async () => {
    const { context, relay, page, errors } = await readyToCall(suite.browser, { permissions: ['microphone', 'notifications'] })
    assert.equal(await page.evaluate(() => window.__permissionRequests), 0, 'a granted permission is not asked again')
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Settings' }).click()
    const ringSwitch = page.getByRole('switch', { name: 'Ring for incoming calls' })
    assert.equal(await ringSwitch.isChecked(), true)

    // The member looks at another window.
    const cdp = await context.newCDPSession(page)
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false })
    const other = await context.newPage()
    await other.bringToFront()
    await eventually(async () => assert.equal(await page.evaluate(() => document.hasFocus()), false))

    const offer = relay.offer({ from: MARA })
    await eventually(async () => assert.deepEqual(await notificationsShown(page), [{ title: 'Incoming call', body: 'Mara Quill' }]), { timeout: 10_000 })
    assert.equal(await isRinging(page), true)
    await page.evaluate(() => window.__notifications[0].notification.dispatchEvent(new Event('click')))
    await page.waitForURL(/\/dialer$/)
    await page.getByRole('alertdialog', { name: 'Incoming call' }).getByRole('button', { name: 'Decline', exact: true }).click()
    await eventually(async () => assert.equal(await isRinging(page), false))
    await fake.waitForRequest((r) => r.path === '/api/voice/incoming/decline' && r.body.provider_call_id === offer)

    // Switched off in Settings: the next offer shows, silently.
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Settings' }).click()
    await ringSwitch.uncheck()
    assert.equal(await page.evaluate(() => localStorage.getItem('orv_ring_incoming_v1')), 'off')
    relay.offer({ from: '+13125550177' })
    await page.getByRole('region', { name: 'Active call' }).getByText('+13125550177').waitFor()
    assert.deepEqual(await sounding(page), [])
    await page.getByRole('button', { name: 'Decline call' }).click()
    assert.deepEqual(errors, [])
    await context.close()
  })
})

describe('missed calls', () => {
  const suite = browserSuite(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'])

  for (const viewport of [{ width: 460, height: 760 }, { width: 1280, height: 800 }]) {
    it(`notifies an offer the caller gave up on while the window was out of focus, and its click opens the call history (${viewport.width}x${viewport.height})`, async () => {
      const { context, relay, page, errors } = await readyToCall(suite.browser, { permissions: ['microphone', 'notifications'], viewport })
      const cdp = await context.newCDPSession(page)
      await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false })
      const other = await context.newPage()
      await other.bringToFront()
      await eventually(async () => assert.equal(await page.evaluate(() => document.hasFocus()), false))

      const offer = relay.offer({ from: MARA })
      await eventually(async () => assert.deepEqual(await notificationsShown(page), [{ title: 'Incoming call', body: 'Mara Quill' }]), { timeout: 10_000 })
      relay.withdraw(offer)
      await fake.incomingStatus(offer, { ringing: false, normalized_status: 'canceled', display_status: 'Canceled' })
      await eventually(async () => assert.deepEqual((await notificationsShown(page)).at(-1), { title: 'Missed call', body: 'Mara Quill' }), { timeout: 10_000 })
      assert.equal(await page.evaluate(() => window.__notifications.at(-1).notification.tag), `orvane-missed-${MARA}`)
      await page.evaluate(() => window.__notifications.at(-1).notification.dispatchEvent(new Event('click')))
      await page.waitForURL(/\/dialer$/)
      await page.getByRole('dialog', { name: 'Call history' }).waitFor()
      // The click focused the window; the member looks away again.
      await other.bringToFront()
      await eventually(async () => assert.equal(await page.evaluate(() => document.hasFocus()), false))

      // An offer the member declines is not missed.
      const count = (await notificationsShown(page)).length
      relay.offer({ from: '+13125550177' })
      await eventually(async () => assert.equal((await notificationsShown(page)).length, count + 1), { timeout: 10_000 })
      await page.keyboard.press('Escape')
      await page.getByRole('alertdialog', { name: 'Incoming call' }).getByRole('button', { name: 'Decline', exact: true }).click()
      await eventually(async () => assert.equal(await isRinging(page), false))
      assert.deepEqual((await notificationsShown(page)).slice(count).map((n) => n.title), ['Incoming call'])
      assert.deepEqual(errors, [])
      await context.close()
    })
  }
})

describe('tones and speakers during a call', () => {
  const suite = browserSuite(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'])

  it('sends keypad tones to the call and routes it to the chosen speaker, remembered for the next call', async () => {
    const { context, relay, page, errors } = await readyToCall(suite.browser)
    const call = await connectedCall(page, relay)

    await page.getByRole('button', { name: 'Keypad', exact: true }).first().click()
    const pad = page.getByRole('dialog', { name: 'Keypad' })
    await pad.getByRole('button', { name: 'Send 1' }).click()
    await page.keyboard.press('#')
    await page.keyboard.press('0')
    await pad.getByRole('status', { name: 'Keys sent' }).getByText('1#0').waitFor()
    const tones = relay.requests('verto.info').map((m) => [m.params.message.params.dialogParams?.callID, m.params.message.params.dtmf])
    assert.deepEqual(tones, [
      [call.callID, '1'],
      [call.callID, '#'],
      [call.callID, '0'],
    ])
    await page.keyboard.press('Escape')
    await pad.waitFor({ state: 'detached' })
    assert.equal(await page.evaluate(() => sessionStorage.getItem('orv_dialer_number')), '3125550100', 'tones never touch the dialled text')

    // Chromium's fake devices give three outputs.
    const [, output] = await page.evaluate(async () => (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.kind === 'audiooutput').map((d) => d.deviceId))
    await page.getByRole('button', { name: 'Choose speaker' }).first().click()
    const list = page.getByRole('list', { name: 'Audio outputs' })
    await list.getByRole('button', { name: 'Fake Audio Output 1' }).click()
    await list.waitFor({ state: 'detached' })
    const routed = () =>
      page.evaluate(() => window.__sinks.filter((s) => s.element.srcObject instanceof MediaStream).map((s) => [s.sinkId, s.element.sinkId]))
    assert.deepEqual(await routed(), [[output, output]])
    assert.equal(await page.evaluate(() => localStorage.getItem('orv_speaker_device_v1')), output)

    await page.getByRole('button', { name: 'Hang up', exact: true }).click()
    await page.getByRole('button', { name: 'Start call' }).waitFor()
    await connectedCall(page, relay, '')
    // The new call plays on the remembered output, and the ended call's element let go of its stream.
    await eventually(async () => assert.deepEqual(await routed(), [[output, output]]))
    assert.equal(await page.evaluate(() => new Set(window.__sinks.map((s) => s.element)).size), 2, 'each call plays on an element of its own')
    await page.getByRole('button', { name: 'Use default speaker' }).first().click()
    await eventually(async () => assert.deepEqual((await routed()).at(-1), ['', '']))
    await page.getByRole('button', { name: 'Hang up', exact: true }).click()
    assert.deepEqual(errors, [])
    await context.close()
  })
})

describe('dialling from the keyboard', () => {
  const suite = browserSuite()

  it('takes typed keys, Backspace, Enter and a pasted number on the Call screen', async () => {
    const context = await newContext(suite.browser, { permissions: ['clipboard-read', 'clipboard-write'], viewport: { width: 1280, height: 800 } })
    const page = await context.newPage()
    const errors = collectPageErrors(page)
    await openPreviewSession(page)
    await page.goto(`${targets.preview}/dialer?mode=preview`)
    await page.getByRole('button', { name: 'Enable calling' }).waitFor()
    const dialled = () => page.evaluate(() => sessionStorage.getItem('orv_dialer_number') ?? '')

    await page.keyboard.type('+1312x555')
    await page.keyboard.press('Backspace')
    assert.equal(await dialled(), '+131255')

    await page.keyboard.press('Backspace')
    for (let i = 0; i < 6; i += 1) await page.keyboard.press('Backspace')
    assert.equal(await dialled(), '')
    for (const [text, expected] of [
      ['(312) 555-0142', '3125550142'],
      ['+1 312-555-0142', '+13125550142'],
    ]) {
      await page.evaluate((value) => navigator.clipboard.writeText(value), text)
      await page.keyboard.press('Control+V')
      await eventually(async () => assert.equal(await dialled(), expected))
      while ((await dialled()) !== '') await page.keyboard.press('Backspace')
    }

    // Enter enables nothing; once calling is ready it starts the call the main button would.
    await page.keyboard.type('3125550100')
    await page.keyboard.press('Enter')
    assert.equal(await page.getByLabel('Call time').count(), 0)
    await page.getByRole('button', { name: 'Enable calling' }).click()
    await page.getByRole('button', { name: 'Start call' }).waitFor()
    await page.evaluate(() => document.activeElement?.blur())
    await page.keyboard.press('Enter')
    await page.getByRole('region', { name: 'Active call' }).getByText(/^Connected/).waitFor()

    // The tone pad of the preview's call shows the keys, and Escape closes it.
    await page.getByRole('button', { name: 'Keypad', exact: true }).first().click()
    await page.keyboard.type('5*')
    await page.getByRole('dialog', { name: 'Keypad' }).getByRole('status', { name: 'Keys sent' }).getByText('5*').waitFor()
    await page.keyboard.press('Escape')
    await page.getByRole('button', { name: 'Hang up', exact: true }).click()

    await page.getByRole('button', { name: 'Start call' }).waitFor()
    assert.equal(await dialled(), '3125550100')
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('keeps every control of a connected call in the dock on screen and apart at a phone width', async () => {
    const context = await newContext(suite.browser, { viewport: { width: 360, height: 740 }, hasTouch: true })
    const page = await context.newPage()
    await openPreviewSession(page)
    await page.goto(`${targets.preview}/dialer?mode=preview`)
    await page.getByRole('button', { name: 'Enable calling' }).click()
    await page.keyboard.type('3125550100')
    // Enter starts a call only once calling is ready; on a busy machine that takes a while.
    await page.getByRole('button', { name: 'Start call' }).waitFor()
    await page.keyboard.press('Enter')
    const dock = page.getByRole('region', { name: 'Active call' })
    await dock.getByText(/^Connected/).waitFor()
    await dock.getByRole('button', { name: 'Keypad' }).waitFor()
    const boxes = await dock.getByRole('button').evaluateAll((buttons) =>
      buttons.map((button) => {
        const { left, top, right, bottom } = button.getBoundingClientRect()
        return { name: button.getAttribute('aria-label') ?? button.textContent, left, top, right, bottom }
      }),
    )
    assert.equal(boxes.length, 7)
    for (const box of boxes) {
      assert.ok(box.left >= 0 && box.right <= 360 && box.top >= 0 && box.bottom <= 740, `${box.name} is on screen`)
      assert.ok(box.right - box.left >= 36, `${box.name} keeps its size`)
    }
    for (const [i, a] of boxes.entries()) {
      for (const b of boxes.slice(i + 1)) {
        const apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top
        assert.ok(apart, `${a.name} and ${b.name} do not overlap`)
      }
    }
    await dock.getByRole('button', { name: 'Hang up call' }).click()
    await context.close()
  })
})
