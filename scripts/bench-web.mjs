// Web client figures (printed, never judged): the brotli size of the built app.js and
// app.css beside their anchors, and how fast the preview's /contacts paints in Chromium.
//   node scripts/bench-web.mjs [loads]     (needs a build in web/dist: make web)
import { appendFileSync, existsSync, readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { brotliCompressSync, constants } from 'node:zlib'

const webDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'web')
const dist = join(webDir, 'dist')
const loads = Number(process.argv[2] ?? 7)

const ANCHORS = { 'app.js': 206_105, 'app.css': 9_306 }
const number = (n) => n.toLocaleString('en-US')
// `make bench` collects the figures it sets beside their goals from this file, one "name value" a line.
const record = (name, value) => {
  if (process.env.BENCH_FIGURES) appendFileSync(process.env.BENCH_FIGURES, `${name} ${value}\n`)
}

if (!existsSync(join(dist, 'index.html'))) {
  console.error('bench-web: no build in web/dist (run `make web` first)')
  process.exit(1)
}

for (const [name, anchor] of Object.entries(ANCHORS)) {
  const compressed = brotliCompressSync(readFileSync(join(dist, 'assets', name)), {
    params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY },
  })
  console.log(`web: ${name} brotli ${number(compressed.length)} bytes (anchor ${number(anchor)})`)
  record(`${name}-brotli`, compressed.length)
}

const { firstLoadLine } = await import(pathToFileURL(join(webDir, 'voice', 'bench', 'firstLoad.mjs')).href)
console.log(firstLoadLine(dist))

const requireFromWeb = createRequire(join(webDir, 'package.json'))
const { chromium } = requireFromWeb('playwright-core')
const { startStaticServer } = await import(pathToFileURL(join(webDir, 'e2e', 'static-server.mjs')).href)
const { CHROMIUM_FLAGS } = await import(pathToFileURL(join(webDir, 'e2e', 'fixtures.mjs')).href)

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

const host = await startStaticServer({ root: dist })
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS })
try {
  const paints = []
  const framed = []
  const rows = []
  let firstFrameWithRows = 0
  // The first load warms the browser itself and is not counted.
  for (let i = 0; i <= loads; i += 1) {
    const context = await browser.newContext()
    const page = await context.newPage()
    await page.goto(`${host.url}/__bench-storage`)
    await page.evaluate(() => localStorage.setItem('orv_preview_active', 'true'))
    // Notes when the framed screen first appears and when the address book's rows do, in the
    // page's own clock, and whether the frame's first paint already held the rows.
    await page.addInitScript(() => {
      new MutationObserver((_, observer) => {
        if (document.querySelector('nav[aria-label="Primary"]')) {
          window.__orvFramedAt = performance.now()
          observer.disconnect()
          requestAnimationFrame(() => {
            window.__orvRowsAtFirstFrame = document.querySelector('[aria-label="Contact list"] li') !== null
          })
        }
      }).observe(document, { childList: true, subtree: true })
      new MutationObserver((_, observer) => {
        if (document.querySelector('[aria-label="Contact list"] li')) {
          window.__orvRowsAt = performance.now()
          observer.disconnect()
        }
      }).observe(document, { childList: true, subtree: true })
    })
    await page.goto(`${host.url}/contacts?mode=preview`)
    await page.waitForFunction(
      () => window.__orvRowsAt !== undefined && window.__orvRowsAtFirstFrame !== undefined && performance.getEntriesByName('first-contentful-paint').length > 0,
    )
    const [paint, shown, rowsShown, rowsAtFirstFrame] = await page.evaluate(() => [
      performance.getEntriesByName('first-contentful-paint')[0].startTime,
      window.__orvFramedAt,
      window.__orvRowsAt,
      window.__orvRowsAtFirstFrame,
    ])
    if (i > 0) {
      paints.push(paint)
      framed.push(shown)
      rows.push(rowsShown)
      if (rowsAtFirstFrame) firstFrameWithRows += 1
    }
    await context.close()
  }
  console.log(`web: first contentful paint of /contacts in the preview (Chromium, median of ${loads} loads): ${median(paints).toFixed(0)} ms`)
  console.log(`web: framed /contacts on screen in the preview (median of ${loads} loads): ${median(framed).toFixed(0)} ms`)
  console.log(`web: the address book's rows on screen in the preview (median of ${loads} loads): ${median(rows).toFixed(0)} ms; already in the frame's first paint in ${firstFrameWithRows} of ${loads} loads`)
  record('framed-ms', Math.round(median(framed)))
} finally {
  await browser.close()
  await host.close()
}
