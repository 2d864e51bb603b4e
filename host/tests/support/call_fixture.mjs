// The far side of a window test's calls, in one Node process that the test starts: the fake
// service, the web client built as a release is (its API origin the fake service) and served as
// the static host serves it, and the relay double behind a TLS WebSocket server.
//
//   node call_fixture.mjs
//
// Talks over standard input and output, one JSON object a line. Lines it writes for the test
// start with "@fixture "; anything else on standard output (a build's output) is not for it.
// First it writes `{"ready": {app, api, relayHost, relayPort, proxyPort, spki}}`, then answers each request
// `{"id", "op", ...}` with `{"id", "value"}` or `{"id", "error"}`. It ends, stopping every
// server, when its standard input closes (the test ended, however it ended).
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createInterface } from 'node:readline'
import { startFakeService } from '../../../web/e2e/fake-service/server.mjs'
import { buildClient } from '../../../web/e2e/build-client.mjs'
import { startStaticServer } from '../../../web/e2e/static-server.mjs'
import { startTlsRelayDouble } from '../../../web/e2e/relay-double/tls-server.mjs'
import { fakeControl } from '../../../web/e2e/fake-service/control.mjs'

const say = (value) => process.stdout.write(`@fixture ${JSON.stringify(value)}\n`)

const started = []
let dist = null
async function stop() {
  await Promise.allSettled(started.map((server) => server.close()))
  if (dist) await rm(dist, { recursive: true, force: true })
}

// A test process that is killed outright leaves the pipe open for no one: stop in any case.
const watchdog = setTimeout(async () => {
  console.error('call fixture: gave up after 20 minutes')
  await stop()
  process.exit(1)
}, 20 * 60_000)
watchdog.unref()

const fake = await startFakeService()
started.push(fake)
dist = await mkdtemp(join(tmpdir(), 'orvane-call-client-'))
await buildClient(dist, { VITE_API_ORIGIN: fake.url })
const app = await startStaticServer({ root: dist })
started.push(app)
const tls = await startTlsRelayDouble()
started.push(tls)
const { relay } = tls

const control = fakeControl(() => fake.url)

const methodOf = (m) => (m?.method === 'webrtc.verto' ? m.params?.message?.method : m?.method)
/** What a test needs of a request: its method, the verto call id and the verto parameters. */
const summary = (m) => ({ method: methodOf(m), callID: m.params?.callID ?? m.params?.message?.params?.dialogParams?.callID ?? null, params: m.params?.message?.params ?? m.params ?? {} })
const publicCall = (call) => call && { callID: call.callID, direction: call.direction, state: call.state, to: call.to ?? null, from: call.from ?? null, userVariables: call.userVariables ?? {} }

// Long waits: the test runs on a loaded machine and decides itself how long is too long.
const WAIT = 120_000

const operations = {
  /** The fake service's control API: `{ method, path, body }`. */
  fake: ({ method, path, body }) => control(method, path, body),
  /** Requests the page sent to the relay: `{ method }` (all of them without one). */
  requests: ({ method }) => relay.received.filter((m) => !method || methodOf(m) === method).map(summary),
  /** Waits for a request `{ method, callID? }` and answers it. */
  request: async ({ method, callID }) =>
    summary(await relay.waitForRequest(method, { where: (m) => !callID || summary(m).callID === callID, timeout: WAIT })),
  /** The socket's life: "open", the methods received in order, "close". */
  log: () => relay.log.map((entry) => (entry.type === 'message' ? entry.method : entry.type)),
  /** Waits for the next outbound call the page places. */
  nextCall: async () => publicCall(await relay.waitForCall({ timeout: WAIT })),
  call: ({ callID }) => publicCall(relay.calls.get(callID)) ?? null,
  offer: ({ from, to }) => relay.offer({ from, to }),
  ring: ({ callID }) => relay.ring(callID),
  pickUp: ({ callID }) => relay.pickUp(callID),
  hangUp: ({ callID }) => relay.hangUp(callID),
  sockets: () => relay.sockets,
}

say({ ready: { app: app.url, api: fake.url, relayHost: tls.host, relayPort: tls.port, proxyPort: tls.proxyPort, spki: tls.spki } })

const lines = createInterface({ input: process.stdin })
lines.on('line', async (line) => {
  let id = null
  try {
    const request = JSON.parse(line)
    id = request.id
    const operation = operations[request.op]
    if (!operation) throw new Error(`unknown operation ${request.op}`)
    say({ id, value: (await operation(request)) ?? null })
  } catch (error) {
    say({ id, error: String(error?.message ?? error) })
  }
})
lines.on('close', async () => {
  await stop()
  process.exit(0)
})
