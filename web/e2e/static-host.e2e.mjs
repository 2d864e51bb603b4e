import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { readFile } from 'node:fs/promises'
import { join } from 'node:path'
import { fake, launchBrowser, newPage, openPreviewSession, targets } from './fixtures.mjs'

describe('static host rules of the build', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())

  it('rewrites a deep link to the page and the client opens it', async () => {
    const page = await newPage(browser)
    await openPreviewSession(page)
    const response = await page.goto(`${targets.preview}/messages/%2B13125550142?mode=preview`)
    assert.equal(response.status(), 200)
    assert.equal(await response.headerValue('content-type'), 'text/html; charset=utf-8')
    await page.getByRole('navigation', { name: 'Primary' }).waitFor()
    assert.equal(new URL(page.url()).pathname, '/messages/%2B13125550142')
    await page.context().close()
  })

  it('answers each path of the shared table as the desktop host does', async () => {
    const { cases } = JSON.parse(await readFile(new URL('./deep-link-cases.json', import.meta.url), 'utf8'))
    assert.ok(cases.length > 0)
    for (const [path, status, file] of cases) {
      const response = await fetch(`${targets.preview}${path}`)
      assert.equal(response.status, status, path)
      assert.equal(await response.text(), await readFile(join(targets.previewDist, file), 'utf8'), path)
    }
  })

  it('answers an unknown path with the not-found page and status 404', async () => {
    const page = await newPage(browser)
    const response = await page.goto(`${targets.preview}/no/such/place`)
    assert.equal(response.status(), 404)
    assert.equal(await page.title(), 'Not found | Orvane')
    await page.getByRole('heading', { name: 'Not found' }).waitFor()
    assert.equal(await page.getByRole('link', { name: 'Return to Orvane' }).getAttribute('href'), '/')
    await page.context().close()
  })

  it('sends the security headers everywhere and revalidation rules for scripts and the worker', async () => {
    const headersOf = async (path) => (await fetch(`${targets.api}${path}`)).headers
    const page = await headersOf('/contacts')
    assert.equal(page.get('x-content-type-options'), 'nosniff')
    assert.equal(page.get('referrer-policy'), 'strict-origin-when-cross-origin')
    assert.equal(page.get('permissions-policy'), 'camera=(), geolocation=(), microphone=(self)')
    const connect = page.get('content-security-policy').split('; ').find((d) => d.startsWith('connect-src'))
    assert.equal(connect, `connect-src 'self' ${targets.fake} wss://relay.signalwire.com wss://*.signalwire.com`)
    assert.equal((await headersOf('/assets/app.js')).get('cache-control'), 'no-cache, must-revalidate')
    assert.equal((await headersOf('/sw.js')).get('cache-control'), 'no-cache')
    assert.equal((await headersOf('/manifest.json')).get('cache-control'), null)
  })

  it('names app.js and app.css with one shared build token', async () => {
    const html = await readFile(join(targets.previewDist, 'index.html'), 'utf8')
    const script = /<script type="module" crossorigin src="\/assets\/app\.js\?v=([\w-]+)"><\/script>/.exec(html)
    const style = /<link rel="stylesheet" crossorigin href="\/assets\/app\.css\?v=([\w-]+)">/.exec(html)
    assert.ok(script && style, html)
    assert.equal(script[1], style[1])
  })

  it('runs the API-mode client under its own content security policy', async () => {
    await fake.reset()
    const page = await newPage(browser)
    const violations = []
    page.on('console', (message) => {
      if (/Content Security Policy/i.test(message.text())) violations.push(message.text())
    })
    await page.goto(`${targets.api}/`)
    await page.getByLabel('Username').fill('river')
    await page.getByLabel('Password').fill('wrong password')
    await page.getByRole('checkbox', { name: 'Usage acknowledgment' }).check()
    await page.getByRole('button', { name: 'Log in' }).click()
    await page.getByRole('alert').waitFor()
    assert.deepEqual(violations, [])
    await page.context().close()
  })
})
