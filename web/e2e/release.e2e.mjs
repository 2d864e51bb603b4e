// A page left open across a release: the desktop host hides its main window and never reloads
// it, so the client it shows may be days older than the files the server has now.
import { after, afterEach, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { cp, mkdtemp, readdir, readFile, rename, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { collectPageErrors, fake, launchBrowser, seedStorage, targets } from './fixtures.mjs'
import { buildClient } from './build-client.mjs'
import { startStaticServer } from './static-server.mjs'

const GONE = 'This part of Orvane could not be loaded. Orvane may have been updated since this page opened: reload to continue.'

async function lazyChunks(root) {
  return (await readdir(join(root, 'assets'))).filter((name) => name.endsWith('.js') && name !== 'app.js').sort()
}

/**
 * Puts the next release in place of the served one: a changed client whose lazy chunks all have
 * new names (the old ones are gone), with a new build token, as a release of changed code is.
 */
async function releaseChangedClient(root) {
  const renames = (await lazyChunks(root)).map((name) => [name, name.replace(/\.js$/, 'n.js')])
  for (const [from, to] of renames) await rename(join(root, 'assets', from), join(root, 'assets', to))
  const files = ['index.html', ...(await readdir(join(root, 'assets'))).filter((n) => n.endsWith('.js')).map((n) => `assets/${n}`)]
  for (const file of files) {
    let text = await readFile(join(root, file), 'utf8')
    for (const [from, to] of renames) text = text.split(from).join(to)
    text = text.replace(/\?v=([\w-]+)/g, '?v=$1n')
    if (file === 'assets/app.js') text += '\n// next release\n'
    await writeFile(join(root, file), text)
  }
}

describe('a build of unchanged content', () => {
  it('gives every file the name and the build token of the last build', async () => {
    const outDir = await mkdtemp(join(tmpdir(), 'orv-rebuild-'))
    try {
      await buildClient(outDir, { VITE_API_ORIGIN: targets.fake })
      assert.deepEqual(await readdir(join(outDir, 'assets')), await readdir(join(targets.apiDist, 'assets')))
      assert.equal(await readFile(join(outDir, 'index.html'), 'utf8'), await readFile(join(targets.apiDist, 'index.html'), 'utf8'))
      assert.ok((await lazyChunks(outDir)).some((name) => name.startsWith('index.esm-')), 'the voice SDK is a chunk of its own')
    } finally {
      await rm(outDir, { recursive: true, force: true })
    }
  })
})

describe('a page open across a release', () => {
  const state = {}
  before(async () => {
    // A fake microphone: the engine holds one before it asks for a voice token.
    state.browser = await launchBrowser(['--use-fake-device-for-media-stream'])
  })
  after(() => state.browser?.close())
  beforeEach(async () => {
    await fake.reset()
    state.root = await mkdtemp(join(tmpdir(), 'orv-served-'))
    await cp(targets.apiDist, state.root, { recursive: true })
    state.server = await startStaticServer({ root: state.root })
    state.context = await state.browser.newContext({ viewport: { width: 1280, height: 800 }, permissions: ['microphone'] })
    state.page = await state.context.newPage()
    state.errors = collectPageErrors(state.page)
    const token = await fake.token('river')
    await seedStorage(state.page, state.server.url, { local: { orv_token: token, orv_desktop_companion_suggestion_dismissed_v1: '1' } })
    // Files the client asked for and the server no longer had (the storage page above is one).
    state.missing = []
    state.page.on('response', (response) => response.status() === 404 && state.missing.push(new URL(response.url()).pathname))
  })
  afterEach(async () => {
    await state.context?.close()
    await state.server?.close()
    await rm(state.root, { recursive: true, force: true })
  })

  /** Enables calling and waits until the SDK opens its connection to the relay. */
  async function enableCallingReachesTheRelay(page) {
    const socket = page.waitForEvent('websocket', { timeout: 20_000 })
    await page.getByRole('button', { name: 'Enable calling' }).click()
    assert.match((await socket).url(), /^wss:\/\//)
  }

  it('enables calling with the SDK it fetched when the dialer showed', async () => {
    const { page, errors } = state
    const sdk = page.waitForResponse((response) => /\/assets\/index\.esm-[^/]+\.js$/.test(response.url()) && response.ok())
    // The other screens are preloaded once the dialer is up; let that finish before the release,
    // since a preload that finds its file gone is a different case (the test below).
    const screens = (await lazyChunks(state.root)).filter((name) => /^(\w+Screen|OperatorConsole)-/.test(name))
    const preloaded = screens.map((name) => page.waitForResponse((response) => new URL(response.url()).pathname === `/assets/${name}`))
    await page.goto(`${state.server.url}/dialer`)
    await page.getByRole('button', { name: 'Enable calling' }).waitFor()
    await sdk
    const urls = (await Promise.all(preloaded)).map((response) => response.url())
    await page.evaluate((all) => Promise.all(all.map((url) => import(url))).then(() => undefined), urls)

    await releaseChangedClient(state.root)
    await enableCallingReachesTheRelay(page)
    assert.equal(await page.getByText(GONE).count(), 0)
    assert.deepEqual(state.missing, [])
    assert.deepEqual(errors, [])
  })

  it('says the page is out of date and offers a reload when the SDK chunk is gone, and calling works after it', async () => {
    const { page, errors } = state
    const scripts = []
    page.on('request', (request) => request.resourceType() === 'script' && scripts.push(new URL(request.url()).pathname))
    // The screens are preloaded once a signed-in screen is up; the dialer's is in the page
    // before the release, the provider's SDK is not.
    const dialerScreen = page.waitForResponse((response) => /\/assets\/DialerScreen-[^/]+\.js/.test(response.url()))
    await page.goto(`${state.server.url}/messages`)
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Call' }).waitFor()
    // The same import the preload made settles once the dialer's code and all it needs are in.
    await page.evaluate((url) => import(url).then(() => undefined), (await dialerScreen).url())
    assert.equal(scripts[0], '/assets/app.js')
    assert.deepEqual(scripts.filter((path) => /\/index\.esm-/.test(path)), [])

    await releaseChangedClient(state.root)
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Call' }).click()
    await page.getByRole('button', { name: 'Enable calling' }).click()
    const alert = page.getByRole('alert').filter({ hasText: GONE })
    await alert.waitFor()
    assert.doesNotMatch(await page.locator('body').innerText(), /dynamically imported module|Failed to fetch/)

    await alert.getByRole('button', { name: 'Reload' }).click()
    await page.waitForResponse((response) => /\/assets\/index\.esm-[^/]+n\.js$/.test(response.url()) && response.ok())
    await enableCallingReachesTheRelay(page)
    assert.deepEqual(errors, [])
  })

  it('offers a reload in place of a screen whose code is gone, while the rest of the page goes on', async () => {
    const { page, errors } = state
    const nav = page.getByRole('navigation', { name: 'Primary' })
    // The preload of the screens is held until the release is in place, so it meets the new build.
    // What the page itself names (app.js, app.css and what it preloads beside them) goes through.
    const html = await readFile(join(state.root, 'index.html'), 'utf8')
    const eager = new Set([...html.matchAll(/(?:src|href)="\/assets\/([^"?]+)/g)].map((match) => match[1]))
    const held = []
    let released = false
    await page.route(/\/assets\/[^/?]+\.(js|css)(\?|$)/, (route) => {
      const name = new URL(route.request().url()).pathname.split('/').pop()
      if (released || eager.has(name)) return route.continue()
      held.push(route)
    })
    await page.goto(`${state.server.url}/contacts`)
    await page.getByRole('heading', { name: 'Contacts' }).waitFor()
    await releaseChangedClient(state.root)
    released = true
    await Promise.all(held.map((route) => route.continue()))

    // Messages brings a style sheet of its own as well as its code.
    for (const [tab, path] of [['Messages', '/messages'], ['Call', '/dialer']]) {
      await nav.getByRole('link', { name: tab }).click()
      await page.waitForURL((url) => url.pathname === path)
      await page.getByRole('alert').filter({ hasText: GONE }).waitFor()
      assert.doesNotMatch(await page.locator('body').innerText(), /dynamically imported module|Failed to fetch|Unable to preload|crashed/)
      await nav.getByRole('link', { name: 'Contacts' }).click()
      await page.getByRole('heading', { name: 'Contacts' }).waitFor()
      assert.equal(await page.getByText(GONE).count(), 0)
    }

    await nav.getByRole('link', { name: 'Call' }).click()
    await page.getByRole('alert').filter({ hasText: GONE }).getByRole('button', { name: 'Reload' }).click()
    await page.getByRole('button', { name: 'Enable calling' }).waitFor()
    assert.deepEqual(errors, [])
  })
})
