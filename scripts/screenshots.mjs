// `make screenshots`: pictures of the main screens for the README, taken from the web build in
// Debian's Chromium (playwright-core) on the preview's fictional data, served the way the
// static web host serves it. Written as PNG under docs/screenshots/.
import { mkdir } from 'node:fs/promises'
import { createRequire } from 'node:module'
import { resolve } from 'node:path'
import { startStaticServer } from '../web/e2e/static-server.mjs'
import { CHROMIUM_FLAGS } from '../web/e2e/fixtures.mjs'

const { chromium } = createRequire(new URL('../web/package.json', import.meta.url))('playwright-core')

const out = resolve('docs/screenshots')
const SCREENS = [
  ['messages', '/messages'],
  ['call', '/call'],
  ['contacts', '/contacts'],
  ['voicemail', '/voicemail'],
]

await mkdir(out, { recursive: true })
const server = await startStaticServer({ root: resolve('web/dist') })
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS })
try {
  const context = await browser.newContext({ viewport: { width: 1100, height: 720 }, colorScheme: 'dark' })
  const page = await context.newPage()
  // The preview's session and a dismissed companion suggestion, as a returning visitor has them;
  // the static host's not-found page runs no script, so nothing reads them before the screens.
  await page.goto(`${server.url}/__storage`)
  await page.evaluate(() => {
    localStorage.setItem('orv_preview_active', 'true')
    localStorage.setItem('orv_desktop_companion_suggestion_dismissed_v1', '1')
  })
  for (const [name, path] of SCREENS) {
    await page.goto(`${server.url}${path}?mode=preview`)
    await page.getByRole('navigation', { name: 'Primary' }).waitFor({ timeout: 60_000 })
    // The screen's own chunk and its rows, not the placeholders shown while they load.
    await page.waitForFunction(() => !document.querySelector('.animate-pulse, [aria-busy="true"]'), null, {
      timeout: 60_000,
    })
    await page.waitForLoadState('networkidle')
    await page.screenshot({ path: `${out}/${name}.png` })
    console.log(`screenshots: docs/screenshots/${name}.png`)
  }
  await callBesideItsControlWindow(browser)
} finally {
  await browser.close()
  await server.close()
}

/**
 * The desktop companion during a call: its main window (460x760) and the call-control window
 * (340x230) beside it, each page as the host shows it. The host's bridge is stood in for by a
 * page script that keeps what the main window publishes and hands it to the call-control page.
 */
async function callBesideItsControlWindow(browser) {
  const hostBridge = (published) => {
    window.__ORVANE_IPC__ = {
      invoke: (command, args) => {
        if (command === 'call_surface_update') window.__published = args.snapshot
        if (command === 'call_surface_current') return Promise.resolve(published)
        return Promise.resolve(null)
      },
      callback: () => 1,
      dropCallback: () => undefined,
    }
  }
  const context = await browser.newContext({ viewport: { width: 460, height: 760 }, colorScheme: 'dark' })
  const main = await context.newPage()
  await main.addInitScript(hostBridge, null)
  await main.goto(`${server.url}/__storage`)
  await main.evaluate(() => {
    localStorage.setItem('orv_preview_active', 'true')
    localStorage.setItem('orv_desktop_companion_suggestion_dismissed_v1', '1')
  })
  await main.goto(`${server.url}/call?mode=preview`)
  await main.getByRole('button', { name: 'Enable calling' }).click({ timeout: 60_000 })
  for (const digit of '3125550199') await main.getByRole('button', { name: `Dial ${digit}`, exact: true }).click()
  await main.getByRole('button', { name: 'Start call' }).click()
  await main.waitForFunction(() => window.__published?.status === 'connected', null, { timeout: 60_000 })
  const snapshot = await main.evaluate(() => window.__published)

  const control = await context.newPage()
  await control.setViewportSize({ width: 340, height: 230 })
  await control.addInitScript(hostBridge, snapshot)
  await control.goto(`${server.url}/?call_surface=1`)
  await control.getByText('Connected').waitFor({ timeout: 60_000 })

  const [mainShot, controlShot] = [await main.screenshot(), await control.screenshot()]
  const sheet = await context.newPage()
  await sheet.setViewportSize({ width: 460 + 24 + 340, height: 760 })
  await sheet.setContent(`<body style="margin:0;background:#1f1f1f;display:flex;gap:24px;align-items:flex-start">
    <img src="data:image/png;base64,${mainShot.toString('base64')}">
    <img src="data:image/png;base64,${controlShot.toString('base64')}" style="margin-top:48px"></body>`)
  await sheet.screenshot({ path: `${out}/call-control.png` })
  console.log('screenshots: docs/screenshots/call-control.png')
  await context.close()
}
