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
} finally {
  await browser.close()
  await server.close()
}
