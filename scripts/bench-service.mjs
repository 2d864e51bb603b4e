// For the benches that need a signed-in member: the end-to-end suite's fake service, the client
// built in API mode against it (web/dist-bench-api) and served on loopback as the static host
// does. The build is kept while the service's origin and the client's files are the same as last
// time; the service tries the same port every run for that reason.
import { execFileSync } from 'node:child_process'
import { createHash } from 'node:crypto'
import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

export const webDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'web')
const e2e = (name) => import(pathToFileURL(join(webDir, 'e2e', name)).href)

const PREFERRED_PORT = 47_613

export async function startBenchService() {
  const { startFakeService } = await e2e('fake-service/server.mjs')
  const { buildClient } = await e2e('build-client.mjs')
  const { startStaticServer } = await e2e('static-server.mjs')
  const fake = await startFakeService({ port: PREFERRED_PORT }).catch(() => startFakeService())
  const dist = process.env.BENCH_API_DIST ?? join(webDir, 'dist-bench-api')
  const stampFile = join(dist, '.bench-stamp')
  // The client's files as git sees them, committed or not.
  const git = (...args) => execFileSync('git', args, { cwd: webDir, maxBuffer: 64 << 20 })
  const files = createHash('sha256').update(git('ls-files', '-s', '.')).update(git('diff', 'HEAD', '--', '.'))
  const stamp = `${fake.url} ${files.digest('hex')}`
  if (!existsSync(stampFile) || readFileSync(stampFile, 'utf8') !== stamp) {
    await buildClient(dist, { VITE_API_ORIGIN: fake.url })
    writeFileSync(stampFile, stamp)
  }
  const site = await startStaticServer({ root: dist })
  // The suite's fixtures read where everything is from the environment.
  Object.assign(process.env, { ORV_E2E_API_URL: site.url, ORV_E2E_FAKE_URL: fake.url, ORV_E2E_API_DIST: dist })
  return {
    fake,
    site,
    dist,
    async close() {
      await site.close()
      await fake.close()
    },
  }
}
