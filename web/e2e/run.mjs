// End-to-end run: builds the client twice (the default build, and an API-mode build pointed
// at the fake service), serves both on loopback like the static host, starts the fake
// service, runs every e2e/*.e2e.mjs file in Chromium, and stops everything it started.
//
//   node e2e/run.mjs [name-fragment ...]   only the files whose name contains a fragment
import { readdir } from 'node:fs/promises'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { run } from 'node:test'
import { spec } from 'node:test/reporters'
import { startFakeService } from './fake-service/server.mjs'
import { buildClient } from './build-client.mjs'
import { startStaticServer } from './static-server.mjs'

const e2eDir = dirname(fileURLToPath(import.meta.url))
const webDir = dirname(e2eDir)
const previewDist = join(webDir, 'dist-e2e-preview')
const apiDist = join(webDir, 'dist-e2e-api')

// Nothing may outlive a stuck run: browsers and servers all belong to this process tree.
const watchdog = setTimeout(() => {
  console.error('e2e: gave up after 30 minutes')
  process.exit(1)
}, 30 * 60_000)
watchdog.unref()

async function testFiles(fragments) {
  const names = (await readdir(e2eDir)).filter((name) => name.endsWith('.e2e.mjs')).sort()
  const chosen = fragments.length ? names.filter((name) => fragments.some((f) => name.includes(f))) : names
  return chosen.map((name) => join(e2eDir, name))
}

const started = []
let failed = false
try {
  const files = await testFiles(process.argv.slice(2))
  if (!files.length) throw new Error('no e2e test files matched')

  // The fake service listens first: its port is the API origin baked into the second build.
  const fake = await startFakeService()
  started.push(fake)
  console.log('e2e: building the default client and the API-mode client')
  await buildClient(previewDist, {})
  await buildClient(apiDist, { VITE_API_ORIGIN: fake.url })

  const previewHost = await startStaticServer({ root: previewDist })
  started.push(previewHost)
  const apiHost = await startStaticServer({ root: apiDist })
  started.push(apiHost)

  Object.assign(process.env, {
    ORV_E2E_PREVIEW_URL: previewHost.url,
    ORV_E2E_API_URL: apiHost.url,
    ORV_E2E_FAKE_URL: fake.url,
    ORV_E2E_PREVIEW_DIST: previewDist,
    ORV_E2E_API_DIST: apiDist,
  })

  // One file at a time: the API-mode files share the one fake service, and the machine is small.
  // E2E_ONLY narrows the run to the tests whose name matches it (a regular expression).
  const only = process.env.E2E_ONLY ? { testNamePatterns: [new RegExp(process.env.E2E_ONLY)] } : {}
  const stream = run({ files, concurrency: 1, timeout: 300_000, ...only })
  stream.on('test:fail', () => {
    failed = true
  })
  await new Promise((resolve, reject) => {
    const out = stream.compose(spec)
    out.pipe(process.stdout)
    // A reader that goes away early (`| head`) must not stall the run before the servers stop.
    process.stdout.on('error', () => {
      out.unpipe(process.stdout)
      out.resume()
    })
    out.on('end', resolve)
    out.on('error', reject)
  })
} catch (error) {
  failed = true
  console.error(`e2e: ${error?.stack ?? error}`)
} finally {
  await Promise.allSettled(started.map((server) => server.close()))
  clearTimeout(watchdog)
}
process.exitCode = failed ? 1 : 0
