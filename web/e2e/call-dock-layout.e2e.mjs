// The call dock never covers the bottom navigation or the controls of the screen beneath it.
/* global document, window -- used inside the page */
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { launchBrowser, newContext, openPreviewSession, targets } from './fixtures.mjs'

// Set to a folder to keep a screenshot of every screen checked (and of the extra sizes).
const SHOTS = process.env.ORV_E2E_SHOTS

/**
 * Every element the locator finds that the member cannot fully see or reach: outside the
 * window, overlapping the dock, or covered at its centre by something else.
 */
async function hiddenByDock(locator, dock) {
  const box = await dock.boundingBox()
  const problems = []
  for (const handle of await locator.elementHandles()) {
    const problem = await handle.evaluate((el, d) => {
      const r = el.getBoundingClientRect()
      const name = el.getAttribute('aria-label') || el.getAttribute('placeholder') || el.textContent.trim().slice(0, 24)
      if (r.top < 0 || r.bottom > window.innerHeight || r.left < 0 || r.right > window.innerWidth) return `${name}: outside the window`
      const apart = r.bottom <= d.y || r.top >= d.y + d.height || r.right <= d.x || r.left >= d.x + d.width
      if (!apart) return `${name}: under the dock`
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)
      return hit && (hit === el || el.contains(hit)) ? null : `${name}: covered`
    }, box)
    if (problem) problems.push(problem)
  }
  return problems
}

async function dialledCall(page) {
  await openPreviewSession(page)
  await page.goto(`${targets.preview}/dialer/3125550100?mode=preview`)
  await page.getByRole('button', { name: 'Enable calling' }).click()
  await page.getByRole('button', { name: 'Start call' }).click()
  const dock = page.getByRole('region', { name: 'Active call' })
  await dock.getByText(/^Connected/).waitFor()
  return dock
}

async function shoot(page, name) {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}.png` })
}

describe('the call dock at every width', () => {
  const suite = {}
  before(async () => {
    suite.browser = await launchBrowser()
  })
  after(() => suite.browser?.close())

  for (const [width, height] of [[460, 760], [768, 900], [1024, 800], [1280, 800]]) {
    it(`keeps the navigation and each screen's controls clear of the dock at ${width}x${height}`, async () => {
      const context = await newContext(suite.browser, { viewport: { width, height } })
      const page = await context.newPage()
      const dock = await dialledCall(page)
      const main = page.getByRole('main')
      const nav = page.getByRole('navigation', { name: 'Primary' })
      const go = async (label, url) => {
        await nav.getByRole('link', { name: label }).click()
        await page.waitForURL(url)
      }

      await shoot(page, `dialer-${width}`)
      assert.deepEqual(await hiddenByDock(nav.getByRole('link'), dock), [])
      assert.deepEqual(await hiddenByDock(main.getByRole('button', { name: /^(Mute|Use default speaker|Hang up|Dial .)$/ }), dock), [])
      // The number being called shows whole beside the tone pad's button, not cut short.
      const dialled = main.locator('output[aria-label="Dialed number"]')
      assert.equal(await dialled.evaluate((el) => el.scrollWidth > el.clientWidth + 1), false, `the dialled number is cut at ${width}px`)

      // The last row of a list, scrolled into view, sits above the dock.
      for (const [label, url] of [['Contacts', /\/contacts/], ['Messages', /\/messages/]]) {
        await go(label, url)
        const last = main.getByRole('listitem').last()
        await last.scrollIntoViewIfNeeded()
        await shoot(page, `${label.toLowerCase()}-${width}`)
        assert.deepEqual(await hiddenByDock(last, dock), [], `the last ${label} row at ${width}px`)
      }

      // A conversation's composer stays usable.
      await page.getByRole('region', { name: 'Conversation list' }).getByRole('button').first().click()
      await page.waitForURL(/\/messages\/.+/)
      const composer = main.getByRole('textbox', { name: 'Message' })
      await composer.waitFor()
      await shoot(page, `thread-${width}`)
      assert.deepEqual(await hiddenByDock(composer, dock), [])
      assert.deepEqual(await hiddenByDock(main.getByRole('button', { name: 'Send message' }), dock), [])
      await context.close()
    })
  }

  it('leaves screenshots of a 390 px phone and of 1280x720 at 200 % zoom', { skip: !SHOTS }, async () => {
    for (const [name, options] of [
      ['phone-390', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }],
      ['zoom-200', { viewport: { width: 640, height: 360 }, deviceScaleFactor: 2 }],
    ]) {
      const context = await newContext(suite.browser, options)
      const page = await context.newPage()
      await dialledCall(page)
      await shoot(page, `${name}-dialer`)
      await page.getByRole('navigation', { name: 'Primary' }).getByRole('link', { name: 'Messages' }).click()
      await page.waitForURL(/\/messages/)
      await shoot(page, `${name}-messages`)
      await context.close()
    }
  })
})
