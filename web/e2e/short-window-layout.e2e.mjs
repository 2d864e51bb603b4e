// Every framed screen at the sizes members use, down to 1280x720 at 200 % zoom (640x360 CSS
// pixels): each control can be scrolled into view clear of the header, the navigation and the
// call dock, and the dialer still fits without scrolling at the usual sizes.
/* global document, window -- used inside the page */
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { fake, launchBrowser, newContext, signIn, targets } from './fixtures.mjs'
import { go, nav, previewPage, startCall } from './layout-helpers.mjs'

const SHOTS = process.env.ORV_E2E_SHOTS
const shoot = async (page, name) => SHOTS && page.screenshot({ path: `${SHOTS}/${name}.png` })

/** What lies over a framed screen: its header, the bottom navigation and the call dock. */
const COVERS = ['.orv-frame > header', 'nav[aria-label="Primary"]', 'section[aria-label="Active call"]']

/**
 * Every element the locator finds that the member cannot reach: once scrolled into view it is
 * still outside the window, overlaps the header, the navigation or the dock, or is covered at
 * its centre by something else.
 */
async function unreachable(locator) {
  const problems = []
  for (const handle of await locator.elementHandles()) {
    await handle.scrollIntoViewIfNeeded()
    const problem = await handle.evaluate((el, covers) => {
      const r = el.getBoundingClientRect()
      const name = el.getAttribute('aria-label') || el.textContent.trim().slice(0, 24)
      if (r.top < 0 || r.bottom > window.innerHeight || r.left < 0 || r.right > window.innerWidth) return `${name}: outside the window`
      for (const selector of covers) {
        const over = document.querySelector(selector)
        if (!over || over.contains(el)) continue
        const cover = over.getBoundingClientRect()
        // Less than a pixel is rounding between the scrolled content and the fixed bars.
        if (r.bottom > cover.top + 1 && r.top < cover.bottom - 1 && r.right > cover.left && r.left < cover.right) return `${name}: under ${selector}`
      }
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)
      return hit && (hit === el || el.contains(hit)) ? null : `${name}: covered`
    }, COVERS)
    if (problem) problems.push(problem)
  }
  return problems
}

/** Whether the frame (and the page) show everything without scrolling. */
const fitsWithoutScrolling = (page) =>
  page.evaluate(() => {
    const scrolls = (el) => el.scrollHeight > el.clientHeight || el.scrollTop > 0
    return ![document.scrollingElement, document.querySelector('.orv-frame'), document.querySelector('main')].some(scrolls)
  })

const SHORT = { viewport: { width: 640, height: 360 }, deviceScaleFactor: 2 }
const SIZES = [
  ['640x360 (1280x720 at 200 %)', SHORT, { usual: false }],
  ['1024x600', { viewport: { width: 1024, height: 600 } }, { usual: false }],
  ['460x760 (desktop host)', { viewport: { width: 460, height: 760 } }, { usual: true }],
  ['390x844 (phone)', { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }, { usual: true }],
  ['1280x800', { viewport: { width: 1280, height: 800 } }, { usual: true }],
]

describe('short windows and the usual sizes', () => {
  const suite = {}
  before(async () => {
    suite.browser = await launchBrowser()
  })
  after(() => suite.browser?.close())

  for (const [name, options, { usual }] of SIZES) {
    it(`lets every key and call button of the dialer be reached at ${name}`, async () => {
      const page = await previewPage(suite.browser, options, '/dialer/3125550100?mode=preview')
      const main = page.getByRole('main')
      await main.getByRole('button', { name: 'Enable calling' }).waitFor()
      await shoot(page, `dialer-${options.viewport.width}x${options.viewport.height}`)
      if (usual) assert.equal(await fitsWithoutScrolling(page), true, 'the dialer scrolls at a usual size')
      assert.deepEqual(await unreachable(main.getByRole('button', { name: /^(Dial .|Open call history|Enable calling)$/ })), [])

      await startCall(page)
      await shoot(page, `dialer-call-${options.viewport.width}x${options.viewport.height}`)
      if (usual) assert.equal(await fitsWithoutScrolling(page), true, 'the dialer scrolls during a call at a usual size')
      assert.deepEqual(await unreachable(main.getByRole('button', { name: /^(Dial .|Mute|Use default speaker|Hang up)$/ })), [])
      assert.deepEqual(await unreachable(nav(page).getByRole('link')), [])
      await page.context().close()
    })
  }

  it('starts the dialer at its top, wherever another screen was scrolled', async () => {
    const page = await previewPage(suite.browser, SHORT, '/dialer?mode=preview')
    const main = page.getByRole('main')
    await main.getByRole('button', { name: 'Enable calling' }).scrollIntoViewIfNeeded()
    assert.ok(await page.evaluate(() => document.querySelector('main').scrollTop > 0), 'the short dialer scrolls')
    await go(page, 'Voicemail', /\/voicemail/)
    await go(page, 'Call', /\/dialer/)
    await main.getByRole('button', { name: 'Open call history' }).waitFor()
    assert.equal(await page.evaluate(() => document.querySelector('main').scrollTop), 0)
    assert.deepEqual(await unreachable(main.getByRole('button', { name: 'Open call history' })), [])
    await page.context().close()
  })

  it('keeps the controls of contacts, messages, a conversation and settings reachable at 640x360 during a call', async () => {
    const page = await previewPage(suite.browser, SHORT, '/dialer/3125550100?mode=preview')
    await startCall(page)
    const main = page.getByRole('main')

    await go(page, 'Contacts', /\/contacts/)
    await shoot(page, 'contacts-call-640x360')
    assert.deepEqual(await unreachable(main.getByRole('button', { name: 'Add contact' })), [])
    assert.deepEqual(await unreachable(main.getByRole('listitem').last()), [])

    await go(page, 'Messages', /\/messages/)
    await shoot(page, 'messages-call-640x360')
    assert.deepEqual(await unreachable(main.getByRole('button', { name: 'Compose message' })), [])
    assert.deepEqual(await unreachable(main.getByRole('listitem').last()), [])

    await page.getByRole('region', { name: 'Conversation list' }).getByRole('button').first().click()
    await page.waitForURL(/\/messages\/.+/)
    await main.getByRole('textbox', { name: 'Message' }).waitFor()
    await shoot(page, 'thread-call-640x360')
    assert.deepEqual(await unreachable(main.getByRole('textbox', { name: 'Message' })), [])
    assert.deepEqual(await unreachable(main.getByRole('button', { name: 'Send message' })), [])

    await go(page, 'Settings', /\/settings/)
    await main.getByRole('button').first().waitFor()
    await shoot(page, 'settings-call-640x360')
    assert.deepEqual(await unreachable(main.getByRole('button')), [])
    await page.context().close()
  })

  it('lets every voicemail be played and deleted at 640x360', async () => {
    await fake.reset()
    await fake.seed({
      voicemails: Array.from({ length: 6 }, (_, i) => ({ username: 'river', remote_number: `+1312555017${i}`, duration_seconds: 10 + i })),
    })
    const context = await newContext(suite.browser, SHORT)
    const page = await context.newPage()
    await signIn(page, 'river')
    await page.goto(`${targets.api}/voicemail`)
    const main = page.getByRole('main')
    await main.getByRole('listitem').nth(5).waitFor()
    await shoot(page, 'voicemail-640x360')
    assert.deepEqual(await unreachable(main.getByRole('button', { name: /^(Play|Delete) voicemail$/ })), [])
    await context.close()
  })
})
