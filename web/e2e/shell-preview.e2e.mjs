/* global window -- used inside the page */
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { collectPageErrors, launchBrowser, newContext, newPage, openPreviewSession, targets } from './fixtures.mjs'

describe('preview in the default build', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())

  it('enters through the acknowledgment, lands framed on contacts and stays in the preview on reload', async () => {
    const page = await newPage(browser)
    const errors = collectPageErrors(page)
    await page.goto(`${targets.preview}/?mode=preview`)
    const open = page.getByRole('button', { name: 'Open app preview' })
    await open.waitFor()
    assert.equal(await open.isDisabled(), true)
    await page.getByRole('checkbox', { name: 'Usage acknowledgment' }).check()
    await open.click()

    await page.waitForURL((url) => url.pathname === '/contacts')
    await page.getByRole('navigation', { name: 'Primary' }).waitFor()
    assert.equal(new URL(page.url()).searchParams.get('mode'), 'preview')
    assert.equal(await page.getByText('Preview', { exact: true }).first().isVisible(), true)

    await page.reload()
    await page.getByRole('navigation', { name: 'Primary' }).waitFor()
    assert.equal(new URL(page.url()).pathname, '/contacts')
    assert.equal(new URL(page.url()).searchParams.get('mode'), 'preview')
    assert.deepEqual(errors, [])
    await page.context().close()
  })

  it('keeps the screen on show while the next one loads its code for the first time', async () => {
    const page = await newPage(browser)
    const errors = collectPageErrors(page)
    await openPreviewSession(page)
    // The Call screen's code is held back, as on a slow line, until the frame has been watched.
    let release
    const held = new Promise((resolve) => (release = resolve))
    await page.route(/\/assets\/DialerScreen-[^/]*\.js/, async (route) => {
      await held
      await route.continue()
    })
    await page.goto(`${targets.preview}/contacts?mode=preview`)
    await page.getByRole('button', { name: 'Add contact' }).waitFor()
    await page.evaluate(() => {
      const main = window.document.querySelector('main')
      window.emptyFrames = 0
      const check = () => {
        if (!main.innerText.trim()) window.emptyFrames += 1
      }
      new window.MutationObserver(check).observe(main, { childList: true, subtree: true, characterData: true })
    })
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Call' }).click()
    await page.waitForURL((url) => url.pathname === '/dialer')
    // While the code is on its way the address book stays.
    assert.equal(await page.getByRole('button', { name: 'Add contact' }).isVisible(), true)
    release()
    await page.getByRole('button', { name: 'Dial 1', exact: true }).waitFor()
    assert.equal(await page.evaluate(() => window.emptyFrames), 0)
    assert.deepEqual(errors, [])
    await page.context().close()
  })

  it('keeps the preview marker on framed routes and the fragment of the URL', async () => {
    const page = await newPage(browser)
    await openPreviewSession(page)
    await page.goto(`${targets.preview}/settings?mode=preview`)
    await page.getByRole('navigation', { name: 'Primary' }).waitFor()
    await page.getByRole('link', { name: 'Messages' }).click()
    await page.waitForURL((url) => url.pathname === '/messages' && url.searchParams.get('mode') === 'preview')
    await page.goto(`${targets.preview}/number`)
    await page.waitForURL((url) => url.pathname === '/settings' && url.hash === '#number' && url.searchParams.get('mode') === 'preview')
    await page.context().close()
  })

  it('shows a crash as text on the fatal-error page, running none of its markup', async () => {
    const context = await newContext(browser)
    const page = await context.newPage()
    await openPreviewSession(page)
    // The frame scrolls contacts to the top as it opens; a throwing scroll is a failure in the interface.
    await page.addInitScript(() => {
      window.scrollTo = () => {
        throw new Error('<script>window.__ran = 1</script><img src=x onerror="window.__ran = 2"> &lt;')
      }
    })
    await page.goto(`${targets.preview}/contacts?mode=preview`)
    const heading = page.getByRole('heading', { name: 'Orvane crashed' })
    await heading.waitFor()
    const shown = await page.locator('#root pre').textContent()
    assert.ok(shown.includes('<script>window.__ran = 1</script>'), shown)
    assert.ok(shown.includes('onerror="window.__ran = 2"> &lt;'), shown)
    assert.equal(await page.locator('#root script, #root img').count(), 0)
    assert.equal(await page.evaluate(() => window.__ran), undefined)
    await context.close()
  })

  it('shows the call-control page for call_surface=1 only inside the desktop host', async () => {
    const context = await newContext(browser)
    const plain = await context.newPage()
    await plain.goto(`${targets.preview}/?call_surface=1`)
    await plain.getByRole('heading', { name: 'Log in to your number' }).waitFor()

    const hosted = await context.newPage()
    // The host's bridge object on the page is how the client knows where it runs.
    await hosted.addInitScript(() => {
      window.__ORVANE_IPC__ = { invoke: () => new Promise(() => undefined) }
    })
    await hosted.goto(`${targets.preview}/?call_surface=1`)
    await hosted.getByText('Waiting for a call…').waitFor()
    assert.equal(await hosted.getByRole('heading', { name: 'Log in to your number' }).count(), 0)
    await context.close()
  })
})
