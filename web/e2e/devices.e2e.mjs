// Microphone and ringer choice in Settings, with Chromium's fake devices: the list, the level
// meter, the test recording, the microphone the next call asks for, and a device going away.
/* global document, window -- used inside the page */
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { seriousFindings } from './accessibility.mjs'
import { collectPageErrors, eventually, fake, launchBrowser, newContext, shownToast, signIn, storageOf, targets } from './fixtures.mjs'
import { startRelayDouble } from './relay-double/index.mjs'

const MICROPHONE_KEY = 'orv_microphone_device_v1'

/**
 * A probe in the page, before the client runs: it records every microphone request with the
 * streams it gave and every audio context, and can make a device vanish as unplugging would
 * (the list leaves it out and the browser says the devices changed).
 */
function mediaProbe() {
  const probe = { requests: [], streams: [], contexts: [], hidden: new Set() }
  window.__media = probe
  const media = navigator.mediaDevices
  const getUserMedia = media.getUserMedia.bind(media)
  media.getUserMedia = async (constraints) => {
    probe.requests.push(JSON.parse(JSON.stringify(constraints)))
    const stream = await getUserMedia(constraints)
    probe.streams.push(stream)
    return stream
  }
  const enumerateDevices = media.enumerateDevices.bind(media)
  media.enumerateDevices = async () => (await enumerateDevices()).filter((device) => !probe.hidden.has(device.deviceId))
  probe.unplug = (deviceId) => {
    probe.hidden.add(deviceId)
    media.dispatchEvent(new Event('devicechange'))
  }
  // The call's peer connections: what a call sends is its audio sender's track.
  const PagePeerConnection = window.RTCPeerConnection
  const peers = []
  window.RTCPeerConnection = class extends PagePeerConnection {
    constructor(...args) {
      super(...args)
      peers.push(this)
    }
  }
  probe.callInput = () => {
    const live = peers.filter((peer) => peer.connectionState !== 'closed')
    const track = live.at(-1)?.getSenders().find((sender) => sender.track?.kind === 'audio')?.track
    return track ? { deviceId: track.getSettings().deviceId, label: track.label, state: track.readyState } : null
  }
  // The voice processing the call's input runs with, as the browser applied it.
  probe.callProcessing = () => {
    const live = peers.filter((peer) => peer.connectionState !== 'closed')
    const track = live.at(-1)?.getSenders().find((sender) => sender.track?.kind === 'audio')?.track
    if (!track) return null
    const { echoCancellation, noiseSuppression, autoGainControl } = track.getSettings()
    return { echoCancellation, noiseSuppression, autoGainControl }
  }
  const PageAudioContext = window.AudioContext
  window.AudioContext = class extends PageAudioContext {
    constructor(...args) {
      super(...args)
      probe.contexts.push(this)
    }
  }
  probe.openInputs = () => probe.streams.flatMap((stream) => stream.getAudioTracks()).filter((track) => track.readyState === 'live').length
  probe.openContexts = () => probe.contexts.filter((context) => context.state !== 'closed').length
  // The page's visibility as the member's window manager would set it.
  probe.setHidden = (hidden) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') })
    document.dispatchEvent(new Event('visibilitychange'))
  }
}

const probe = (page, name, ...args) => page.evaluate(([n, a]) => window.__media[n](...a), [name, args])
const requests = (page) => page.evaluate(() => window.__media.requests)

describe('microphone and ringer in Settings', () => {
  let browser
  before(async () => {
    // Chromium's fake inputs; the permission is the context's, granted where the member allows.
    browser = await launchBrowser(['--use-fake-device-for-media-stream'])
  })
  after(() => browser?.close())
  beforeEach(() => fake.reset())

  async function settingsPage({ viewport, permissions = [] }) {
    const context = await newContext(browser, { viewport, permissions })
    await context.addInitScript(mediaProbe)
    const relay = await startRelayDouble(context)
    const page = await context.newPage()
    const errors = collectPageErrors(page)
    await signIn(page, 'river')
    await page.goto(`${targets.api}/settings`)
    const card = page.getByRole('region', { name: 'Microphone and ringer' })
    await card.waitFor()
    return { context, relay, page, errors, card, microphone: card.getByRole('combobox', { name: 'Microphone' }) }
  }

  const optionLabels = (select) => select.locator('option').allTextContents()

  /** Starts the dialled call and has the far end pick up, until the dock says it is connected. */
  async function callConnected(page, relay, startCall) {
    await startCall.click()
    const call = await relay.waitForCall()
    relay.ring(call.callID)
    relay.pickUp(call.callID)
    await fake.callStatus(call.userVariables.orvane_call_id, 'answered')
    await page.getByRole('region', { name: 'Active call' }).getByText(/^Connected/).waitFor()
  }

  it('lists the inputs once allowed, moves the meter, records and plays a test, and leaves nothing open (460×760)', async () => {
    const { context, page, errors, card, microphone } = await settingsPage({ viewport: { width: 460, height: 760 } })
    // Before the member allowed a microphone: the default only, and nothing opened unasked.
    await card.getByRole('button', { name: 'Allow microphone access' }).waitFor()
    assert.deepEqual(await optionLabels(microphone), ['Default microphone'])
    assert.deepEqual(await requests(page), [])
    assert.deepEqual(await seriousFindings(page, 'settings before the microphone was allowed'), [])

    // The member allows the microphone when the browser asks.
    await context.grantPermissions(['microphone'])
    await card.getByRole('button', { name: 'Allow microphone access' }).click()
    await eventually(async () => assert.ok((await optionLabels(microphone)).some((label) => /^Fake Audio Input/.test(label))))
    assert.equal((await optionLabels(microphone))[0], 'Default microphone')

    // Chromium's fake input beeps: the meter follows it.
    const meter = card.getByRole('meter', { name: 'Input level' })
    const seen = new Set()
    await eventually(
      async () => {
        seen.add(Number(await meter.getAttribute('aria-valuenow')))
        assert.ok(seen.size >= 3 && Math.max(...seen) > 0, `meter readings ${[...seen]}`)
      },
      { timeout: 10_000 },
    )

    await card.getByRole('button', { name: 'Test microphone' }).click()
    await card.getByText('Recording three seconds… speak now.').waitFor()
    await card.getByText('Playing back…').waitFor({ timeout: 10_000 })
    await card.getByText('That is how you sound on a call.').waitFor({ timeout: 10_000 })
    const played = await card.locator('audio').evaluate((audio) => ({ played: audio.played.length > 0 ? audio.played.end(0) : 0 }))
    assert.ok(played.played > 2, `played ${played.played} s of the recording`)
    assert.deepEqual(await seriousFindings(page, 'settings with the meter'), [])

    // A hidden page holds no microphone; shown again, the meter opens it again.
    await probe(page, 'setHidden', true)
    await eventually(async () => assert.deepEqual([await probe(page, 'openInputs'), await probe(page, 'openContexts')], [0, 0]))
    await probe(page, 'setHidden', false)
    await eventually(async () => assert.equal(await probe(page, 'openInputs'), 1))

    // Leaving Settings closes the input and the audio context.
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Messages' }).click()
    await eventually(async () => assert.deepEqual([await probe(page, 'openInputs'), await probe(page, 'openContexts')], [0, 0]))
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('asks the next call for the chosen input, switches a running call, and falls back when it goes away (1280×800)', async () => {
    const { context, relay, page, errors, card, microphone } = await settingsPage({ viewport: { width: 1280, height: 800 }, permissions: ['microphone'] })
    // Allowed before: the inputs are listed by name at once and the meter runs unasked.
    await card.getByRole('meter', { name: 'Input level' }).waitFor()
    const inputs = await microphone.locator('option').evaluateAll((options) => options.map((option) => ({ id: option.value, label: option.textContent })))
    const [first, second] = inputs.filter((input) => /^Fake Audio Input/.test(input.label))
    assert.ok(first && second, `inputs ${JSON.stringify(inputs)}`)
    await microphone.selectOption(second.id)
    assert.equal((await storageOf(page, MICROPHONE_KEY)).local, second.id)
    // The meter follows the choice.
    await eventually(async () => assert.deepEqual((await requests(page)).at(-1)?.audio?.deviceId, { exact: second.id }))
    assert.deepEqual(await seriousFindings(page, 'settings with a chosen microphone'), [])

    // The next call asks for exactly that input, and sends it.
    await page.goto(`${targets.api}/dialer/3125550142`)
    await page.getByRole('button', { name: 'Enable calling' }).click()
    const startCall = page.getByRole('button', { name: 'Start call' })
    await startCall.waitFor({ timeout: 15_000 })
    const beforeDial = (await requests(page)).length
    await callConnected(page, relay, startCall)
    const dialRequests = (await requests(page)).slice(beforeDial)
    assert.deepEqual(
      dialRequests.map((request) => request.audio?.deviceId),
      [{ exact: second.id }],
      JSON.stringify(dialRequests),
    )
    assert.equal((await probe(page, 'callInput'))?.deviceId, second.id)

    // During the call, another choice moves the call to that input.
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Settings' }).click()
    await microphone.selectOption(first.id)
    await eventually(async () => assert.deepEqual(await probe(page, 'callInput'), { deviceId: first.id, label: first.label, state: 'live' }), {
      timeout: 10_000,
    })

    // The chosen input is unplugged: back to the default, with a toast, for the call in progress too.
    await probe(page, 'unplug', first.id)
    await shownToast(page).getByText('Microphone disconnected').waitFor()
    await shownToast(page).getByText('Calls now use the default microphone.').waitFor()
    await eventually(async () => assert.equal(await microphone.inputValue(), 'default'))
    assert.equal((await storageOf(page, MICROPHONE_KEY)).local, null)
    assert.ok(!(await optionLabels(microphone)).includes(first.label))
    await eventually(async () => assert.notEqual((await probe(page, 'callInput'))?.deviceId, first.id), { timeout: 10_000 })
    assert.deepEqual(await seriousFindings(page, 'settings after the microphone went away'), [])
    assert.deepEqual(errors, [])
    await context.close()
  })

  // Where the browser keeps the grant (Chromium with the permission given) the microphone checked
  // by Enable calling is let go at once; where it may not (a browser whose permission reads
  // "prompt"), the check's stream is held, silent, until calling ends, so that the grant lasts.
  for (const { grant, viewport, heldBetweenCalls } of [
    { grant: 'granted', viewport: { width: 460, height: 760 }, heldBetweenCalls: false },
    { grant: 'prompt', viewport: { width: 1280, height: 800 }, heldBetweenCalls: true },
  ]) {
    it(`calls on the default microphone with voice processing, capturing nothing between calls unless the grant may not last (permission "${grant}", ${viewport.width}×${viewport.height})`, async () => {
      const { context, relay, page, errors } = await settingsPage({ viewport, permissions: ['microphone'] })
      if (grant !== 'granted') {
        await context.addInitScript((state) => {
          const query = navigator.permissions.query.bind(navigator.permissions)
          navigator.permissions.query = (descriptor) => (descriptor?.name === 'microphone' ? Promise.resolve({ state }) : query(descriptor))
        }, grant)
      }
      await page.goto(`${targets.api}/dialer/3125550142`)
      await page.getByRole('button', { name: 'Enable calling' }).click()
      const startCall = page.getByRole('button', { name: 'Start call' })
      await startCall.waitFor({ timeout: 15_000 })
      // The check asks for no voice processing: processing a track nobody hears costs a core's share.
      const check = (await requests(page)).find((request) => request.audio?.echoCancellation === false)
      assert.deepEqual(check?.audio, { echoCancellation: false, noiseSuppression: false, autoGainControl: false })
      const betweenCalls = heldBetweenCalls ? 1 : 0
      await eventually(async () => assert.equal(await probe(page, 'openInputs'), betweenCalls))
      if (heldBetweenCalls) {
        const live = await page.evaluate(() => window.__media.streams.flatMap((stream) => stream.getAudioTracks()).filter((track) => track.readyState === 'live').map((track) => track.enabled))
        assert.deepEqual(live, [false])
      }
      await callConnected(page, relay, startCall)
      assert.deepEqual(await probe(page, 'callProcessing'), { echoCancellation: true, noiseSuppression: true, autoGainControl: true })
      await page.getByRole('button', { name: 'Hang up', exact: true }).first().click()
      await startCall.waitFor()
      await eventually(async () => assert.equal(await probe(page, 'openInputs'), betweenCalls))
      assert.deepEqual(errors, [])
      await context.close()
    })
  }
})
