// A simulated day of the web client in Chromium, for `make bench` (figures only): signed in
// against the fake service with calling enabled through the real SDK chunk and the relay double,
// the page takes 2,000 event-stream events and 100 calls (outbound and inbound in turn, the
// events spread between them over the Messages and Call screens), never reloading. After each
// call it forces a collection and reads the JS heap, the event listeners and DOM nodes the
// renderer holds, the page's live timers and its open peer connections; and, from heap snapshots
// at call 10 and after the last, the JS heap less its compiled code.
//   node scripts/bench-day.mjs [calls] [events]     (needs `make web`)
import { appendFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { pathToFileURL } from 'node:url'
import { startBenchService, webDir } from './bench-service.mjs'

const calls = Number(process.argv[2] ?? process.env.BENCH_DAY_CALLS ?? 100)
const events = Number(process.argv[3] ?? process.env.BENCH_DAY_EVENTS ?? 2000)
// The heap's baseline: the first calls load the SDK's code paths and warm the caches.
const BASELINE_CALL = Math.min(10, calls)
// What the service announces on the stream through a day, in turn.
const EVENT_TYPES = ['sms.received', 'contact.created', 'sms.received', 'voicemail.received']
const record = (name, value) => {
  if (process.env.BENCH_FIGURES) appendFileSync(process.env.BENCH_FIGURES, `${name} ${value}\n`)
}

// Keeps the page's live timers (a timeout until it fires or is cleared, an interval until it
// is cleared) and its peer connections, with where each timer was set.
function instrumentPage() {
  const live = new Map()
  const { setTimeout: setT, setInterval: setI, clearTimeout: clearT, clearInterval: clearI } = window
  const where = () => (new Error().stack ?? '').split('\n').slice(3, 5).map((l) => l.trim()).join(' < ')
  window.setTimeout = function (handler, ms, ...rest) {
    if (typeof handler !== 'function') return setT(handler, ms, ...rest)
    const id = setT((...args) => {
      live.delete(id)
      handler(...args)
    }, ms, ...rest)
    live.set(id, { kind: 'timeout', ms: ms ?? 0, where: where() })
    return id
  }
  window.setInterval = function (handler, ms, ...rest) {
    const id = setI(handler, ms, ...rest)
    live.set(id, { kind: 'interval', ms: ms ?? 0, where: where() })
    return id
  }
  // Either clear ends either kind of timer.
  window.clearTimeout = (id) => (live.delete(id), clearT(id))
  window.clearInterval = (id) => (live.delete(id), clearI(id))
  const peers = []
  const Peer = window.RTCPeerConnection
  if (Peer) {
    window.RTCPeerConnection = class extends Peer {
      constructor(...args) {
        super(...args)
        peers.push(new WeakRef(this))
      }
    }
  }
  // Listeners by target and type, added less removed: where listeners pile up.
  const listeners = new Map()
  const nameOf = (target) => (target === window ? 'window' : target === document ? 'document' : (target?.nodeName?.toLowerCase() ?? target?.constructor?.name ?? '?'))
  const { addEventListener: add, removeEventListener: remove } = EventTarget.prototype
  const tally = (target, type, by) => {
    const key = `${nameOf(target)} ${type}`
    listeners.set(key, (listeners.get(key) ?? 0) + by)
  }
  EventTarget.prototype.addEventListener = function (type, listener, options) {
    if (listener) tally(this, type, 1)
    return add.call(this, type, listener, options)
  }
  EventTarget.prototype.removeEventListener = function (type, listener, options) {
    if (listener) tally(this, type, -1)
    return remove.call(this, type, listener, options)
  }
  window.__benchDay = {
    listeners: () => Object.fromEntries(listeners),
    timers: () => [...live.values()],
    openPeers: () => peers.map((p) => p.deref()).filter((p) => p && p.signalingState !== 'closed').length,
  }
}

const requireFromWeb = createRequire(join(webDir, 'package.json'))
const { chromium } = requireFromWeb('playwright-core')
const service = await startBenchService()
const { fake, newContext, signIn, targets, CHROMIUM_FLAGS } = await import(pathToFileURL(join(webDir, 'e2e', 'fixtures.mjs')).href)
const { startRelayDouble } = await import(pathToFileURL(join(webDir, 'e2e', 'relay-double', 'index.mjs')).href)

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: [...CHROMIUM_FLAGS, '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'],
})
const errors = []
try {
  await fake.reset()
  const context = await newContext(browser, { viewport: { width: 1280, height: 800 }, permissions: ['microphone'] })
  const relay = await startRelayDouble(context)
  const page = await context.newPage()
  page.on('pageerror', (error) => errors.push(error.message))
  await signIn(page, 'river')
  await context.addInitScript(instrumentPage)
  const cdp = await context.newCDPSession(page)
  await page.goto(`${targets.api}/dialer`)
  await page.getByRole('button', { name: 'Enable calling' }).click()
  await page.getByRole('button', { name: 'Start call' }).waitFor({ timeout: 60_000 })

  const nav = (name) => page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: new RegExp(`^${name}(,|$)`) }).click()
  const dock = () => page.getByRole('region', { name: 'Active call' })
  let delivered = 0
  async function streamEvents(count) {
    for (let i = 0; i < count && delivered < events; i += 1) {
      await fake.event({ type: EVENT_TYPES[delivered % EVENT_TYPES.length] })
      delivered += 1
    }
  }
  // The events of the day spread evenly: half on the Messages screen, half on the Call screen.
  const perCall = Math.ceil(events / calls)

  async function outbound() {
    const start = page.getByRole('button', { name: 'Start call' })
    if (await start.isDisabled()) {
      for (const digit of '3125550142') await page.getByRole('button', { name: `Dial ${digit}`, exact: true }).click()
    }
    await start.click()
    const call = await relay.waitForCall({ timeout: 60_000 })
    const callId = call.userVariables.orvane_call_id
    relay.ring(call.callID)
    relay.pickUp(call.callID)
    await fake.callStatus(callId, 'answered')
    await dock().getByText(/^Connected/).waitFor({ timeout: 60_000 })
    await page.getByRole('button', { name: 'Hang up', exact: true }).click()
    await dock().waitFor({ state: 'detached', timeout: 60_000 })
    await fake.callStatus(callId, 'completed')
    await page.getByText('Call ended', { exact: true }).waitFor({ timeout: 60_000 })
  }
  async function inbound() {
    const callID = relay.offer({ from: '+13125550177' })
    const prompt = page.getByRole('alertdialog', { name: 'Incoming call' })
    await prompt.getByRole('button', { name: 'Answer' }).click({ timeout: 60_000 })
    await dock().getByText(/^Connected/).waitFor({ timeout: 60_000 })
    relay.hangUp(callID)
    await dock().waitFor({ state: 'detached', timeout: 60_000 })
  }

  async function reading() {
    await cdp.send('HeapProfiler.collectGarbage')
    await cdp.send('HeapProfiler.collectGarbage')
    const { usedSize } = await cdp.send('Runtime.getHeapUsage')
    const { nodes, jsEventListeners } = await cdp.send('Memory.getDOMCounters')
    const [timers, peers, added] = await page.evaluate(() => [window.__benchDay.timers(), window.__benchDay.openPeers(), window.__benchDay.listeners()])
    return { heap: usedSize, listeners: jsEventListeners, nodes, timers, peers, added }
  }

  // The heap less its compiled code, from a heap snapshot: V8 compiles more of the client's and
  // the SDK's functions as they grow hot through the day, which is not anything left behind.
  async function heapWithoutCode() {
    const chunks = []
    const onChunk = ({ chunk }) => chunks.push(chunk)
    cdp.on('HeapProfiler.addHeapSnapshotChunk', onChunk)
    await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false })
    cdp.off('HeapProfiler.addHeapSnapshotChunk', onChunk)
    const { snapshot, nodes } = JSON.parse(chunks.join(''))
    const fields = snapshot.meta.node_fields
    const [typeAt, sizeAt] = [fields.indexOf('type'), fields.indexOf('self_size')]
    const types = snapshot.meta.node_types[0]
    let objects = 0
    for (let i = 0; i < nodes.length; i += fields.length) {
      const type = types[nodes[i + typeAt]]
      // Blink's own objects are not in the JS heap; compiled code is what this leaves out.
      if (type !== 'code' && type !== 'native') objects += nodes[i + sizeAt]
    }
    return objects
  }

  const readings = []
  const failedCalls = []
  let baseObjects = 0
  const started = Date.now()
  for (let n = 1; n <= calls; n += 1) {
    await nav('Messages')
    await streamEvents(Math.floor(perCall / 2))
    await nav('Call')
    await page.getByRole('button', { name: 'Start call' }).waitFor()
    await streamEvents(perCall - Math.floor(perCall / 2))
    try {
      if (n % 2) await outbound()
      else await inbound()
    } catch (error) {
      // A call that went wrong is counted and ended from both sides; the day goes on.
      failedCalls.push(`call ${n}: ${error.message.split('\n')[0]}`)
      for (const call of relay.calls.values()) if (call.state !== 'ended') relay.hangUp(call.callID)
      await page.getByRole('button', { name: /^Hang up/ }).first().click({ timeout: 2000 }).catch(() => undefined)
    }
    await page.getByRole('button', { name: 'Start call' }).waitFor({ timeout: 60_000 })
    readings.push(await reading())
    if (n === BASELINE_CALL) baseObjects = await heapWithoutCode()
    if (n % 10 === 0) process.stderr.write(`bench-day: ${n} calls, ${delivered} events, ${Math.round((Date.now() - started) / 1000)} s\n`)
  }

  const base = readings[BASELINE_CALL - 1]
  const last = readings.at(-1)
  const lastObjects = await heapWithoutCode()
  const objectGrowth = ((lastObjects - baseObjects) / baseObjects) * 100
  const span = Math.max(1, readings.length - BASELINE_CALL)
  const mib = (bytes) => (bytes / 1048576).toFixed(1)
  const growth = ((last.heap - base.heap) / base.heap) * 100
  const perCallOf = (key) => ((last[key] - base[key]) / span).toFixed(2)
  const timersPerCall = ((last.timers.length - base.timers.length) / span).toFixed(2)
  console.log(
    `web: a simulated day in Chromium (${readings.length} calls, ${delivered} stream events, no reload): JS heap after a forced collection ` +
      `${mib(readings[0].heap)} MiB after the 1st call, ${mib(base.heap)} MiB after call ${BASELINE_CALL}, ${mib(last.heap)} MiB after the last: ` +
      `${growth >= 0 ? '+' : ''}${growth.toFixed(1)} % from call ${BASELINE_CALL} to the last`,
  )
  console.log(
    `web: the same without compiled code (from heap snapshots): ${mib(baseObjects)} MiB after call ${BASELINE_CALL}, ${mib(lastObjects)} MiB after the last: ` +
      `${objectGrowth >= 0 ? '+' : ''}${objectGrowth.toFixed(1)} %`,
  )
  console.log(
    `web: per call from call ${BASELINE_CALL} to the last: event listeners ${perCallOf('listeners')} (${base.listeners} -> ${last.listeners}), ` +
      `live timers ${timersPerCall} (${base.timers.length} -> ${last.timers.length}), DOM nodes ${perCallOf('nodes')} (${base.nodes} -> ${last.nodes}); ` +
      `open peer connections after the last call: ${last.peers}; page errors: ${errors.length}; calls that went wrong: ${failedCalls.length}`,
  )
  for (const failure of failedCalls.slice(0, 3)) console.log(`web:   ${failure}`)
  if (last.timers.length > base.timers.length) {
    const byPlace = new Map()
    for (const timer of last.timers) byPlace.set(timer.where, (byPlace.get(timer.where) ?? 0) + 1)
    for (const [where, count] of [...byPlace].sort((a, b) => b[1] - a[1]).slice(0, 5)) console.log(`web:   live timers set at ${where}: ${count}`)
  }
  // The listener kinds added (and not removed) the most since the baseline.
  const grown = Object.entries(last.added)
    .map(([key, count]) => [key, count - (base.added[key] ?? 0)])
    .filter(([, by]) => by > 0)
    .sort((a, b) => b[1] - a[1])
  if (grown.length) console.log(`web:   listeners added and not removed since call ${BASELINE_CALL}: ${grown.slice(0, 6).map(([key, by]) => `${key} +${by}`).join(', ')}`)
  record('day-heap-growth-pct', growth.toFixed(1))
  record('day-object-heap-growth-pct', objectGrowth.toFixed(1))
  record('day-listeners-per-call', perCallOf('listeners'))
  record('day-timers-per-call', timersPerCall)
  record('day-nodes-per-call', perCallOf('nodes'))
  await context.close()
} finally {
  await browser.close()
  await service.close()
}
if (errors.length) console.log(`web: page errors during the day: ${[...new Set(errors)].slice(0, 3).join(' | ')}`)
