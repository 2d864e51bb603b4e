// Toasts never cover the bottom navigation, nor the call dock while it shows, at any width.
/* global document -- used inside the page */
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { launchBrowser, shownToast } from './fixtures.mjs'
import { go, nav, previewPage, startCall } from './layout-helpers.mjs'

const SHOTS = process.env.ORV_E2E_SHOTS
const shoot = async (page, name) => SHOTS && page.screenshot({ path: `${SHOTS}/${name}.png` })

describe('toasts', () => {
  const suite = {}
  before(async () => {
    suite.browser = await launchBrowser()
  })
  after(() => suite.browser?.close())

  /** The toast's box overlaps none of the given regions (the navigation, the dock). */
  async function toastOverlaps(page, regions) {
    const toast = await shownToast(page).boundingBox()
    const hits = []
    for (const [label, region] of regions) {
      const box = await region.boundingBox()
      if (toast.y + toast.height > box.y && toast.y < box.y + box.height && toast.x + toast.width > box.x && toast.x < box.x + box.width) hits.push(label)
    }
    return hits
  }

  async function sendInThread(page, text) {
    await page.getByRole('region', { name: 'Conversation list' }).getByRole('button').first().click()
    await page.waitForURL(/\/messages\/.+/)
    await page.getByRole('textbox', { name: 'Message' }).fill(text)
    await page.getByRole('button', { name: 'Send message' }).click()
    await shownToast(page).getByText('Preview message added').waitFor()
    // Measured where it comes to rest, once it has slid in.
    await page.waitForFunction(() => document.getAnimations().length === 0)
  }

  for (const [width, height] of [[390, 844], [640, 360], [768, 900], [1024, 768], [1280, 800], [1500, 900]]) {
    it(`keeps a toast clear of the navigation and the call dock at ${width}x${height}`, async () => {
      // The dialled number stays while the member looks at other screens.
      const page = await previewPage(suite.browser, { viewport: { width, height } }, '/dialer/3125550100?mode=preview')
      // The dialer's screen loads on its own: it takes the link's number once it shows.
      await page.getByRole('main').getByRole('button', { name: 'Enable calling' }).waitFor()
      await go(page, 'Messages', /\/messages/)
      await sendInThread(page, 'First note')
      await shoot(page, `toast-${width}x${height}`)
      assert.deepEqual(await toastOverlaps(page, [['navigation', nav(page)]]), [])
      await page.getByRole('button', { name: 'Dismiss notification' }).click()
      await shownToast(page).waitFor({ state: 'detached' })

      await go(page, 'Call', /\/dialer/)
      const dock = await startCall(page)
      await go(page, 'Messages', /\/messages/)
      await sendInThread(page, 'Second note')
      await shoot(page, `toast-call-${width}x${height}`)
      assert.deepEqual(await toastOverlaps(page, [['navigation', nav(page)], ['call dock', dock]]), [])
      await page.context().close()
    })
  }
})
