/* global document, window -- used inside the page */
// axe-core in the page, and a tour of every screen and dialog under it, shared by the
// accessibility files of each window width.
import assert from 'node:assert/strict'
import { readFile } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { collectPageErrors, newContext, targets } from './fixtures.mjs'

const axeSource = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8')
export const at = (path) => `${targets.preview}${path}${path.includes('?') ? '&' : '?'}mode=preview`
const NADIA = '+17735550108'

/**
 * Findings that stand by design, each with its reason. A finding is excused only for the
 * rule and the elements named here.
 */
const PRESCRIBED = [
  {
    rule: 'label-content-name-mismatch',
    html: /^<a [^>]*aria-label="Open contacts"/,
    reason: 'the header logo is a link named "Open contacts" by design; its visible text is the wordmark',
  },
  {
    rule: 'label-content-name-mismatch',
    html: /^<button [^>]*aria-label="Dial [0-9]"/,
    reason: 'each keypad key is named "Dial" and its character by design; the letters printed under 2 to 9 are not dialled',
  },
  {
    rule: 'label-content-name-mismatch',
    html: /^<a [^>]*aria-label="(Orvane website|Terms of Service|Privacy Policy|SMS Consent (&amp;|&) Disclosures|911 (&amp;|&) Emergency Disclaimer|Third-Party Software Notices)"/,
    reason: "each About link is named by its document's title by design; the description shown beneath it is not part of the name",
  },
]

/** Critical and serious axe findings on the page as it stands, apart from the excused ones. */
export async function seriousFindings(page, screen) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource)
  const findings = await page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ['violations'] })
    return violations.flatMap((violation) =>
      violation.nodes.map((node) => ({
        rule: violation.id,
        impact: node.impact ?? violation.impact,
        target: node.target.join(' '),
        html: node.html,
        summary: node.failureSummary,
      })),
    )
  })
  return findings
    .filter(
      (finding) =>
        (finding.impact === 'serious' || finding.impact === 'critical') &&
        !PRESCRIBED.some((excuse) => excuse.rule === finding.rule && excuse.html.test(finding.html)),
    )
    .map((finding) => `${screen}: ${finding.rule} (${finding.impact}) at ${finding.target}: ${finding.summary}`)
}

/** The name of the focused element, or its tag when it has none (BODY when focus fell to the page). */
export function focusedName(page) {
  return page.evaluate(() => {
    const active = document.activeElement
    if (!active || active === document.body) return 'BODY'
    return active.getAttribute('aria-label') || active.textContent?.trim() || active.tagName
  })
}

/**
 * Visits every screen and dialog of the preview in one fresh context at `viewport`, runs axe on
 * each, and fails with every critical or serious finding that is not excused above.
 */
export async function assertEveryScreenAccessible(browser, viewport) {
  const context = await newContext(browser, { viewport, companionSuggestion: true })
  const page = await context.newPage()
  const errors = collectPageErrors(page)
  // Every screen is checked before the test fails, so one run reports them all.
  const findings = []
  const assertAccessible = async (on, screen) => findings.push(...(await seriousFindings(on, screen)))

  await page.goto(`${targets.preview}/`)
  await page.getByRole('heading', { name: 'Log in to your number' }).waitFor()
  await assertAccessible(page, 'sign-in')

  await page.goto(`${targets.preview}/?mode=preview`)
  await page.getByRole('heading', { name: 'Before you continue' }).waitFor()
  await assertAccessible(page, 'preview entry')
  await page.getByRole('checkbox', { name: 'Usage acknowledgment' }).check()
  await page.getByRole('button', { name: 'Open app preview' }).click()

  const suggestion = page.getByRole('dialog', { name: 'Keep calls visible on your PC' })
  await suggestion.waitFor()
  await assertAccessible(page, 'desktop suggestion')
  await suggestion.getByRole('button', { name: 'Keep using the browser' }).click()
  await suggestion.waitFor({ state: 'detached' })

  await page.getByRole('region', { name: 'Contact list' }).waitFor()
  await assertAccessible(page, 'contacts')
  await page.getByRole('button', { name: 'Add contact' }).click()
  const sheet = page.getByRole('dialog', { name: 'Create contact' })
  await sheet.getByRole('textbox', { name: 'Contact name' }).fill('Quinn Harlow')
  await assertAccessible(page, 'add contact')
  await sheet.getByRole('textbox', { name: 'Contact phone number' }).fill('12')
  await sheet.getByRole('button', { name: 'Save contact' }).click()
  await sheet.getByRole('alert').waitFor()
  await assertAccessible(page, 'add contact with an error')
  await page.keyboard.press('Escape')
  await sheet.waitFor({ state: 'detached' })

  await page.goto(at('/messages'))
  await page.getByRole('region', { name: 'Conversation list' }).getByRole('button').first().waitFor()
  await assertAccessible(page, 'messages')
  await page.getByRole('button', { name: 'Compose message' }).click()
  await page.getByRole('form', { name: 'New message' }).waitFor()
  await assertAccessible(page, 'compose')
  await page.getByRole('button', { name: 'Compose message' }).click()
  await page.goto(at(`/messages/${encodeURIComponent(NADIA)}`))
  await page.locator('[data-orv-message-input]').waitFor()
  await page.getByRole('log').getByText(/\S/).first().waitFor()
  await assertAccessible(page, 'thread')

  await page.goto(at('/dialer'))
  await page.getByRole('button', { name: 'Enable calling' }).waitFor()
  await assertAccessible(page, 'dialer')
  await page.getByRole('button', { name: 'Enable calling' }).click()
  for (const key of '3125550100') await page.getByRole('button', { name: `Dial ${key}`, exact: true }).click()
  await page.getByRole('button', { name: 'Start call' }).click()
  await page.getByText('CONNECTED', { exact: true }).waitFor()
  await assertAccessible(page, 'dialer in a call')
  await page.getByRole('button', { name: 'Hang up', exact: true }).click()
  await page.getByRole('button', { name: 'Start call' }).waitFor()
  await page.getByRole('button', { name: 'Open call history' }).click()
  await page.getByRole('region', { name: 'Call history list' }).getByRole('listitem').first().waitFor()
  await assertAccessible(page, 'call history')
  await page.keyboard.press('Escape')

  await page.goto(at('/voicemail'))
  await page.getByText('No voicemail yet').waitFor()
  await assertAccessible(page, 'voicemail')

  await page.goto(at('/settings'))
  const section = page.locator('#number')
  await section.getByRole('button', { name: 'Copy phone number' }).waitFor()
  await assertAccessible(page, 'settings')
  await page.getByRole('button', { name: 'About Orvane' }).click()
  await page.getByRole('dialog', { name: 'About Orvane' }).waitFor()
  await assertAccessible(page, 'About')
  await page.keyboard.press('Escape')
  await section.getByRole('button', { name: 'Burn number' }).click()
  const burn = page.getByRole('dialog', { name: /^Burn / })
  await burn.waitFor()
  await assertAccessible(page, 'burn')
  await burn.getByRole('button', { name: 'Burn number' }).click()
  await section.getByRole('textbox', { name: 'Area code' }).fill('312')
  await section.getByRole('button', { name: 'Search' }).click()
  await section.getByRole('button', { name: /^\(312\)/ }).first().waitFor()
  await assertAccessible(page, 'number picker with results')

  await page.goto(at('/contacts'))
  await page.getByRole('button', { name: /^Call / }).first().waitFor()
  assert.equal(await page.getByRole('button', { name: /^Call / }).first().isDisabled(), true)
  await assertAccessible(page, 'contacts without a number')

  await page.goto(at('/admin'))
  await page.getByRole('region', { name: 'Users' }).getByRole('row').nth(1).waitFor()
  await assertAccessible(page, 'operator console')

  await page.goto(`${targets.preview}/no-such-page`)
  await page.getByRole('heading', { name: 'Not found' }).waitFor()
  await assertAccessible(page, 'not-found page')

  await page.goto(at(`/link?uri=${encodeURIComponent('javascript:alert(1)')}`))
  await page.getByRole('heading', { name: 'Phone link not opened' }).waitFor()
  await assertAccessible(page, 'refused phone link')
  assert.deepEqual(errors, [])

  const crashing = await context.newPage()
  // A throwing scroll in the frame brings up the fatal-error page.
  await crashing.addInitScript((origin) => {
    window.scrollTo = () => {
      throw new Error(`Render failed at ${origin}/assets/app.js?v=${'0123456789abcdef'.repeat(4)}:1:23456`)
    }
  }, targets.preview)
  await crashing.goto(at('/contacts'))
  await crashing.getByRole('heading', { name: 'Orvane crashed' }).waitFor()
  await assertAccessible(crashing, 'fatal page')
  await context.close()
  assert.deepEqual(findings, [])
}
