// The host hidden in the tray all day, for `make bench` (figures only): the CPU time of all its
// processes over a stretch (BENCH_IDLE_SECONDS, 600 by default) with its main window hidden,
// signed in against the fake service with calling enabled (the real SDK chunk registered with the
// relay double, here over a loopback TLS socket) and the event stream open.
//   node scripts/bench-idle.mjs      (needs `make host`, a display and a session bus: bench-idle.sh)
import { execFileSync, spawn } from 'node:child_process'
import { appendFileSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs'
import { createServer } from 'node:https'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createInterface } from 'node:readline'
import { pathToFileURL } from 'node:url'
import { startBenchService, webDir } from './bench-service.mjs'

const seconds = Number(process.env.BENCH_IDLE_SECONDS ?? 600)
// BENCH_IDLE_CALLING=0 leaves calling off, to tell its share from the rest.
const calling = process.env.BENCH_IDLE_CALLING !== '0'
const probe = join(process.env.BUILD ?? 'build', 'host', 'orvane_bench_probe')
const record = (name, value) => {
  if (process.env.BENCH_FIGURES) appendFileSync(process.env.BENCH_FIGURES, `${name} ${value}\n`)
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }))

/** The probe and every process under it, with its kind (`--type=`) and CPU time in seconds. */
function processes(root) {
  const all = new Map()
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8')
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
      const line = readFileSync(`/proc/${name}/cmdline`, 'utf8').replaceAll('\0', ' ')
      all.set(Number(name), {
        ppid: Number(fields[1]),
        cpu: (Number(fields[11]) + Number(fields[12])) / TICKS,
        kind: /--type=([\w-]+)/.exec(line)?.[1] ?? 'program',
      })
    } catch {
      // It ended meanwhile.
    }
  }
  const tree = new Map()
  const visit = (pid) => {
    tree.set(pid, all.get(pid))
    for (const [child, info] of all) if (info.ppid === pid) visit(child)
  }
  if (all.has(root)) visit(root)
  return tree
}

// The relay double behind a TLS socket: the host's engine resolves the relay host to it.
const requireFromWeb = createRequire(join(webDir, 'package.json'))
const { wsServer: WebSocketServer } = requireFromWeb('playwright-core/lib/utilsBundle')
const { RELAY_HOST, startRelayDouble } = await import(pathToFileURL(join(webDir, 'e2e', 'relay-double', 'index.mjs')).href)
const work = mkdtempSync(join(tmpdir(), 'orvane-idle-'))
execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '1',
  '-subj', `/CN=${RELAY_HOST}`, '-keyout', join(work, 'key.pem'), '-out', join(work, 'cert.pem')], { stdio: 'ignore' })
const tls = createServer({ key: readFileSync(join(work, 'key.pem')), cert: readFileSync(join(work, 'cert.pem')) })
await new Promise((resolve) => tls.listen(0, '127.0.0.1', resolve))
const sockets = new WebSocketServer({ server: tls })
const tlsSeen = { connections: 0, errors: [] }
tls.on('connection', () => (tlsSeen.connections += 1))
tls.on('tlsClientError', (e) => tlsSeen.errors.push(e.message))
const relay = await startRelayDouble({
  // The double takes its sockets as Playwright routes them; these come from the TLS server.
  async routeWebSocket(_match, handler) {
    sockets.on('connection', (ws) =>
      handler({
        send: (text) => ws.send(text),
        onMessage: (listener) => ws.on('message', (data) => listener(String(data))),
        onClose: (listener) => ws.on('close', listener),
        close: () => ws.terminate(),
      }),
    )
  },
})

const service = await startBenchService()
const { fake } = await import(pathToFileURL(join(webDir, 'e2e', 'fixtures.mjs')).href)
await fake.reset()
const token = await fake.token('river')

const flags = [
  `"--host-resolver-rules=MAP ${RELAY_HOST} 127.0.0.1:${tls.address().port}"`,
  '--ignore-certificate-errors',
  '--use-fake-device-for-media-stream',
]
const host = spawn(probe, ['--app-origin', service.site.url, '--api-origin', service.fake.url], {
  env: {
    ...process.env,
    QTWEBENGINE_CHROMIUM_FLAGS: flags.join(' '),
    XDG_DATA_HOME: join(work, 'data'),
    XDG_CACHE_HOME: join(work, 'cache'),
  },
  stdio: ['pipe', 'pipe', 'ignore'],
})
const lines = []
const waiting = new Set()
createInterface({ input: host.stdout }).on('line', (line) => {
  lines.push(line)
  for (const waiter of [...waiting]) waiter()
})
function nextLine(match, timeout = 60_000) {
  return new Promise((resolve, reject) => {
    const from = lines.length
    const check = () => {
      const found = lines.slice(from).find(match)
      if (!found) return
      waiting.delete(check)
      clearTimeout(timer)
      resolve(found)
    }
    const timer = setTimeout(() => reject(new Error(`bench-idle: the host never printed the line waited for`)), timeout)
    waiting.add(check)
  })
}
async function evaluate(body) {
  const answer = nextLine((line) => line.startsWith('result ') || line.startsWith('error '))
  host.stdin.write(`eval ${body.replaceAll('\n', ' ')}\n`)
  const line = await answer
  if (line.startsWith('error ')) throw new Error(`bench-idle: the page said ${line.slice(6)}`)
  const value = line.slice(7)
  return value === '' ? undefined : JSON.parse(value)
}
async function until(body, what, timeout = 60_000) {
  const deadline = Date.now() + timeout
  while (Date.now() < deadline) {
    if (await evaluate(body).catch(() => false)) return
    await sleep(250)
  }
  const seen = await evaluate('return location.href + " | " + document.body.innerText.slice(0, 200)').catch((e) => e.message)
  throw new Error(`bench-idle: ${what} did not happen within ${timeout / 1000} s (the page: ${seen})`)
}
const button = (name) => `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(name)} || b.getAttribute('aria-label') === ${JSON.stringify(name)})`

let failed = null
try {
  await nextLine((line) => line.startsWith('first-paint '))
  await evaluate(`localStorage.setItem('orv_token', ${JSON.stringify(token)}); location.assign('/dialer')`)
  await until(`return !!(${button('Enable calling')})`, 'the signed-in dialer')
  if (calling) {
    await evaluate(`${button('Enable calling')}.click()`)
    await until(`return !!(${button('Start call')})`, 'calling to be enabled')
    await relay.waitForRequest('subscriber.online', { timeout: 30_000 }).catch(() => undefined)
  }
  const stream = (await fake.requests()).some((r) => r.method === 'GET' && r.path === '/api/events')
  host.stdin.write('hide\n')
  await nextLine((line) => line === 'hidden')
  // The engine settles after hiding (a last frame, the page's visibility change).
  await sleep(5_000)

  const before = processes(host.pid)
  const startedAt = Date.now()
  await sleep(seconds * 1000)
  const after = processes(host.pid)
  const elapsed = (Date.now() - startedAt) / 1000

  const byKind = new Map()
  let total = 0
  for (const [pid, info] of after) {
    const used = info.cpu - (before.get(pid)?.cpu ?? 0)
    total += used
    byKind.set(info.kind, (byKind.get(info.kind) ?? 0) + used)
  }
  const stillRegistered = relay.connected === calling && (await evaluate('return document.visibilityState')) === 'hidden'
  const share = (total / elapsed) * 100
  console.log(
    `host: hidden in the tray for ${Math.round(elapsed)} s, signed in, calling ${calling ? (relay.connected ? 'registered' : 'NOT registered') : 'off'}, ` +
      `event stream ${stream ? 'open' : 'NOT open'}: CPU time of its ${after.size} processes ${total.toFixed(2)} s, ` +
      `${share.toFixed(3)} % of one core (${[...byKind].map(([kind, used]) => `${kind} ${used.toFixed(2)} s`).join(', ')})`,
  )
  if (!stillRegistered) console.log('host: the page was not hidden and registered at the end: the figure does not stand for the goal')
  if (calling) record('idle-cpu-pct', share.toFixed(3))
} catch (error) {
  failed = error
  if (process.env.BENCH_IDLE_TRACE) console.log(JSON.stringify({ tlsSeen, sockets: relay.sockets, log: relay.log.map((e) => e.method ?? e.type) }))
} finally {
  host.kill()
  await new Promise((resolve) => (host.exitCode !== null ? resolve() : host.on('exit', resolve)))
  sockets.close()
  tls.close()
  await service.close()
  rmSync(work, { recursive: true, force: true })
}
if (failed) {
  console.log(failed.message)
  process.exit(1)
}
