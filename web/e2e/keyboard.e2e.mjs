/* global document, getComputedStyle, window -- used inside the page */
// Keyboard journeys where the focus used to fall to the page, and dialogs on short windows.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { at, focusedName } from './accessibility.mjs'
import { collectPageErrors, eventually, launchBrowser, newContext, openPreviewSession } from './fixtures.mjs'

// One browser for the whole file.
let browser
before(async () => {
  browser = await launchBrowser()
})
after(() => browser?.close())

describe('keyboard journeys in the preview', () => {
  let context
  let page
  before(async () => {
    context = await newContext(browser, { viewport: { width: 1280, height: 800 } })
    page = await context.newPage()
    await openPreviewSession(page)
  })
  after(() => context?.close())

  /** Presses a control from the keyboard: focus on it, then Enter. */
  const pressWithKeyboard = async (control) => {
    await control.focus()
    await page.keyboard.press('Enter')
  }

  /** The focus ring that every control shows: a solid outline in the accent green. */
  const focusRing = (control) =>
    control.evaluate((element) => {
      const style = getComputedStyle(element)
      return { style: style.outlineStyle, width: style.outlineWidth, colour: style.outlineColor }
    })
  const RING = { style: 'solid', width: '2px', colour: 'rgb(34, 197, 94)' }
  // A closing dialog hands the focus back just after it has gone from the page.
  const focusLandsOn = (name) => eventually(async () => assert.equal(await focusedName(page), name))

  it('gives the focus back to the control that opened each dialog', async () => {
    const errors = collectPageErrors(page)
    await page.goto(at('/contacts'))
    const add = page.getByRole('button', { name: 'Add contact' })
    const sheet = page.getByRole('dialog', { name: 'Create contact' })
    await pressWithKeyboard(add)
    await focusLandsOn('Contact name')
    await page.keyboard.press('Escape')
    await sheet.waitFor({ state: 'detached' })
    await focusLandsOn('Add contact')

    await page.keyboard.press('Enter')
    await page.keyboard.type('Quinn Harlow')
    await page.keyboard.press('Tab')
    const phone = sheet.getByRole('textbox', { name: 'Contact phone number' })
    assert.deepEqual(await focusRing(phone), RING)
    await page.keyboard.type('(312) 555-0199')
    await page.keyboard.press('Enter')
    await sheet.waitFor({ state: 'detached' })
    await focusLandsOn('Add contact')

    // Saved from a thread, the number gets its name and its add button goes: the composer takes the focus.
    await page.goto(at(`/messages/${encodeURIComponent('+14155550162')}`))
    await pressWithKeyboard(page.getByRole('button', { name: 'Add (415) 555-0162 to contacts' }))
    await page.keyboard.type('Harbor Table')
    await page.keyboard.press('Enter')
    await sheet.waitFor({ state: 'detached' })
    await page.getByRole('heading', { name: 'Harbor Table' }).waitFor()
    await focusLandsOn('Message')
    assert.deepEqual(await focusRing(page.locator('[data-orv-message-input]')), RING)

    await page.goto(at('/messages'))
    await page.getByRole('button', { name: 'Compose message' }).click()
    const to = page.getByRole('textbox', { name: 'To' })
    await to.focus()
    assert.deepEqual(await focusRing(to), RING)

    await page.goto(at('/dialer'))
    await pressWithKeyboard(page.getByRole('button', { name: 'Open call history' }))
    const history = page.getByRole('dialog', { name: 'Call history' })
    await history.waitFor()
    await pressWithKeyboard(history.getByRole('button', { name: 'Close call history' }))
    await history.waitFor({ state: 'detached' })
    await focusLandsOn('Open call history')

    await page.goto(at('/settings'))
    await pressWithKeyboard(page.getByRole('button', { name: 'About Orvane' }))
    await page.getByRole('dialog', { name: 'About Orvane' }).waitFor()
    await page.keyboard.press('Escape')
    await page.getByRole('dialog', { name: 'About Orvane' }).waitFor({ state: 'detached' })
    await focusLandsOn('About Orvane')

    const section = page.locator('#number')
    const burn = page.getByRole('dialog', { name: /^Burn / })
    await pressWithKeyboard(section.getByRole('button', { name: 'Burn number' }))
    await pressWithKeyboard(burn.getByRole('button', { name: 'Keep number' }))
    await burn.waitFor({ state: 'detached' })
    await focusLandsOn('Burn number')
    assert.deepEqual(errors, [])
  })

  it('puts the focus on the main control of the new number state after a burn and after an order', async () => {
    await page.goto(at('/settings'))
    const section = page.locator('#number')
    const burn = page.getByRole('dialog', { name: /^Burn / })
    await pressWithKeyboard(section.getByRole('button', { name: 'Burn number' }))
    await pressWithKeyboard(burn.getByRole('button', { name: 'Burn number' }))
    await section.getByRole('textbox', { name: 'Area code' }).waitFor()
    await focusLandsOn('Area code')

    await page.keyboard.type('312')
    await page.keyboard.press('Tab')
    await page.keyboard.press('Enter')
    const result = section.getByRole('button', { name: /^\(312\)/ }).first()
    await result.waitFor()
    // The pressed Search button keeps the keyboard through its busy moment.
    await focusLandsOn('Search')
    await pressWithKeyboard(result)
    await section.getByRole('button', { name: 'Copy phone number' }).waitFor()
    await focusLandsOn('Copy phone number')
  })

  it('keeps the focus on the dialer while calling gets ready, and moves it with the call controls', async () => {
    await page.goto(at('/dialer'))
    await pressWithKeyboard(page.getByRole('button', { name: 'Enable calling' }))
    await page.getByRole('button', { name: 'Start call' }).waitFor()
    await focusLandsOn('Start call')
    for (const digit of '3125550100') await pressWithKeyboard(page.getByRole('button', { name: `Dial ${digit}`, exact: true }))

    await pressWithKeyboard(page.getByRole('button', { name: 'Start call' }))
    await page.getByRole('button', { name: 'Hang up', exact: true }).waitFor()
    await focusLandsOn('Hang up')
    await page.keyboard.press('Enter')
    await page.getByRole('button', { name: 'Start call' }).waitFor()
    await focusLandsOn('Start call')
  })
})

describe('the tone pad from the keyboard', () => {
  it('closes the tone pad with Escape after keys were sent, on the Call screen and in the dock', async () => {
    // A page of its own: the call and the dialled number stay out of the other journeys.
    const context = await newContext(browser, { viewport: { width: 1280, height: 800 } })
    const page = await context.newPage()
    await openPreviewSession(page)
    const errors = collectPageErrors(page)
    await page.goto(at('/dialer'))
    await page.getByRole('button', { name: 'Enable calling' }).click()
    for (const digit of '3125550100') await page.getByRole('button', { name: `Dial ${digit}`, exact: true }).click()
    await page.getByRole('button', { name: 'Start call' }).click()
    const dock = page.getByRole('region', { name: 'Active call' })
    await dock.getByText(/^Connected/).waitFor()
    const pad = page.getByRole('dialog', { name: 'Keypad' })
    // By CSS: while the pad is open, the rest of the page is hidden from the accessibility tree.
    const places = [
      ['the Call screen', page.locator('main button[aria-label="Keypad"]')],
      ['the dock', page.locator('[aria-label="Active call"] button[aria-label="Keypad"]')],
    ]
    for (const [where, opener] of places) {
      for (const press of ['typed', 'clicked']) {
        await opener.focus()
        await page.keyboard.press('Enter')
        await pad.waitFor()
        if (press === 'typed') await page.keyboard.type('1#')
        else await pad.getByRole('button', { name: 'Send 2' }).click()
        await pad.getByLabel('Keys sent').getByText(press === 'typed' ? '1#' : '2').waitFor()
        await page.keyboard.press('Escape')
        await pad.waitFor({ state: 'detached', timeout: 2_000 }).catch(() => assert.fail(`${where}, keys ${press}: Escape left the tone pad open`))
        await eventually(async () => assert.equal(await opener.evaluate((element) => element === document.activeElement), true, `${where}, keys ${press}: focus back on its Keypad`))
      }
    }
    await page.getByRole('button', { name: 'Hang up', exact: true }).click()
    await dock.waitFor({ state: 'detached' })
    assert.deepEqual(errors, [])
    await context.close()
  })
})

describe('dialogs on short windows', () => {

  /**
   * The dialog fits the window, and each named control can be scrolled into view inside it,
   * where it is the element under its own centre (nothing covers it). A script can scroll any
   * box, so no box around the control may hide overflowing content without scrolling it.
   */
  async function assertReachable(page, dialog, names, where) {
    const viewport = page.viewportSize()
    const box = await dialog.boundingBox()
    assert.ok(
      box.y >= -1 && box.y + box.height <= viewport.height + 1 && box.x >= -1 && box.x + box.width <= viewport.width + 1,
      `${where}: the dialog (${JSON.stringify(box)}) fits the window`,
    )
    for (const name of names) {
      const control = dialog.getByRole(name.startsWith('link:') ? 'link' : 'button', { name: name.replace(/^link:/, ''), exact: true })
      const clippedBy = await control.evaluate((element) => {
        for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
          const { overflowY } = getComputedStyle(box)
          if ((overflowY === 'hidden' || overflowY === 'clip') && box.scrollHeight > box.clientHeight + 1) return box.className
        }
        return null
      })
      await control.scrollIntoViewIfNeeded()
      const seen = await control.evaluate((element) => {
        const r = element.getBoundingClientRect()
        const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)
        return {
          inWindow: r.top >= 0 && r.bottom <= window.innerHeight && r.left >= 0 && r.right <= window.innerWidth,
          uncovered: top !== null && (top === element || element.contains(top)),
        }
      })
      assert.deepEqual({ clippedBy, ...seen }, { clippedBy: null, inWindow: true, uncovered: true }, `${where}: "${name}"`)
    }
  }

  for (const viewport of [
    { width: 640, height: 360 },
    { width: 427, height: 267 },
    { width: 320, height: 256 },
  ]) {
    it(`keeps every dialog's buttons reachable at ${viewport.width}×${viewport.height}`, async () => {
      const context = await newContext(browser, { viewport, companionSuggestion: true })
      const page = await context.newPage()
      await openPreviewSession(page)
      const open = async (control) => {
        await control.focus()
        await page.keyboard.press('Enter')
      }

      await page.goto(at('/contacts'))
      const suggestion = page.getByRole('dialog', { name: 'Keep calls visible on your PC' })
      await suggestion.waitFor()
      await assertReachable(page, suggestion, ['Dismiss desktop app suggestion', 'link:Download for Windows', 'Keep using the browser'], 'suggestion')
      await suggestion.getByRole('button', { name: 'Keep using the browser' }).click()

      await open(page.getByRole('button', { name: 'Add contact' }))
      const sheet = page.getByRole('dialog', { name: 'Create contact' })
      await sheet.waitFor()
      await assertReachable(page, sheet, ['Close create contact', 'Cancel', 'Save contact'], 'add contact')
      await page.keyboard.press('Escape')

      await page.goto(at('/dialer'))
      await open(page.getByRole('button', { name: 'Open call history' }))
      const history = page.getByRole('dialog', { name: 'Call history' })
      await history.getByRole('region', { name: 'Call history list' }).getByRole('listitem').first().waitFor()
      const lastRow = history.getByRole('listitem').last().getByRole('button')
      await assertReachable(page, history, ['Close call history', await lastRow.getAttribute('aria-label')], 'call history')
      await page.keyboard.press('Escape')

      await page.goto(at('/settings'))
      await open(page.getByRole('button', { name: 'About Orvane' }))
      const about = page.getByRole('dialog', { name: 'About Orvane' })
      await about.waitFor()
      await assertReachable(page, about, ['Close About Orvane', 'link:Orvane website', 'link:Third-Party Software Notices'], 'About')
      await page.keyboard.press('Escape')
      await about.waitFor({ state: 'detached' })

      await open(page.locator('#number').getByRole('button', { name: 'Burn number' }))
      const burn = page.getByRole('dialog', { name: /^Burn / })
      await burn.waitFor()
      await assertReachable(page, burn, ['Close burn confirmation', 'Keep number', 'Burn number'], 'burn')
      await burn.getByRole('button', { name: 'Keep number' }).click()
      await burn.waitFor({ state: 'detached' })
      await context.close()
    })
  }

  it('shows the active number on one line on phone widths', async () => {
    const context = await newContext(browser, { viewport: { width: 390, height: 844 } })
    const page = await context.newPage()
    await openPreviewSession(page)
    await page.goto(at('/settings'))
    const number = page.locator('#number').getByText('(312) 555-0142', { exact: true })
    for (const width of [390, 320]) {
      await page.setViewportSize({ width, height: 844 })
      const layout = await number.evaluate((element) => {
        const range = document.createRange()
        range.selectNodeContents(element)
        const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)))
        const card = element.closest('.orv-card').getBoundingClientRect()
        const copy = element.parentElement.querySelector('button').getBoundingClientRect()
        return { lines: lines.size, insideCard: copy.right <= card.right && element.getBoundingClientRect().left >= card.left }
      })
      assert.deepEqual(layout, { lines: 1, insideCard: true }, `at ${width} px`)
    }
    await context.close()
  })
})
