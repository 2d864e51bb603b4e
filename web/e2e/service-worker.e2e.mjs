/* global caches -- used inside the page */
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { launchBrowser, targets } from './fixtures.mjs'
import { startStaticServer } from './static-server.mjs'

// A host name that is neither "localhost" nor "127.0.0.1": the browser resolves it to the
// loopback server and is told to treat its origin as secure, as it would an https origin.
const TEST_HOST = 'app.orvane.test'

describe('offline service worker', () => {
  it('is removed on localhost together with every cache', async () => {
    const host = await startStaticServer({ root: targets.previewDist })
    const browser = await launchBrowser()
    try {
      const page = await browser.newPage()
      const origin = `http://localhost:${host.port}`
      // A worker and a cache left behind by an earlier visit.
      await page.goto(`${origin}/__e2e-storage`)
      await page.evaluate(async () => {
        await navigator.serviceWorker.register('/sw.js')
        await navigator.serviceWorker.ready
        await (await caches.open('left-behind')).put('/x', new Response('x'))
      })
      await page.goto(`${origin}/`)
      await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistrations()).length === 0 && (await caches.keys()).length === 0)
    } finally {
      await browser.close()
      await host.close()
    }
  })

  describe('on any other host', () => {
    let host
    let browser
    let page
    let origin
    before(async () => {
      host = await startStaticServer({ root: targets.previewDist })
      origin = `http://${TEST_HOST}:${host.port}`
      browser = await launchBrowser([
        `--host-resolver-rules=MAP ${TEST_HOST} 127.0.0.1`,
        `--unsafely-treat-insecure-origin-as-secure=${origin}`,
      ])
      page = await browser.newPage()
    })
    after(async () => {
      await browser?.close()
      await host?.close()
    })

    it('installs with the shell in its cache', async () => {
      await page.goto(`${origin}/`)
      const cached = await page.evaluate(async () => {
        await navigator.serviceWorker.ready
        const names = await caches.keys()
        const keys = await (await caches.open('orv-shell-v4')).keys()
        return { names, paths: keys.map((request) => new URL(request.url).pathname).sort() }
      })
      assert.deepEqual(cached, { names: ['orv-shell-v4'], paths: ['/', '/icons/orv.svg', '/manifest.json'] })
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null)
    })

    it('offline, answers a navigation with the cached page and never answers /api from the cache', async () => {
      // Even a cached copy of an API answer must not be served.
      await page.evaluate(async () => {
        await (await caches.open('orv-shell-v4')).put('/api/numbers/mine', new Response('{"from":"cache"}'))
      })
      await host.close()

      const response = await page.goto(`${origin}/contacts`)
      assert.equal(response.status(), 200)
      assert.equal(response.fromServiceWorker(), true)
      assert.ok((await response.text()).includes('Loading Orvane…'))
      assert.equal(new URL(page.url()).pathname, '/contacts')

      const api = await page.evaluate(async () => {
        try {
          const answer = await fetch('/api/numbers/mine')
          return `answered: ${await answer.text()}`
        } catch (error) {
          return `failed: ${error.name}`
        }
      })
      assert.equal(api, 'failed: TypeError')
    })
  })
})
