import { readFileSync } from 'node:fs'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { chromium, type Browser } from 'playwright-core'

// The narrow thread layouts depend on how the page's rules cascade over the base and utility
// layers, which only a real browser computes; the markup mirrors the frame and the Messages screen.
const UTILITIES = `@layer base { *, ::before, ::after { box-sizing: border-box; margin: 0; padding: 0 } }
@layer utilities {
  .flex { display: flex } .flex-col { flex-direction: column } .flex-1 { flex: 1 1 0% }
  .min-h-0 { min-height: 0 } .h-full { height: 100% } .shrink-0 { flex-shrink: 0 }
  .gap-4 { gap: 1rem } .pt-5 { padding-top: 1.25rem } .px-4 { padding-inline: 1rem } .pb-28 { padding-bottom: 7rem }
  .pb-3 { padding-bottom: 0.75rem } .pt-2 { padding-top: 0.5rem } .h-14 { height: 3.5rem } .h-12 { height: 3rem }
}`

const css = readFileSync(`${import.meta.dirname}/messages.css`, 'utf8')

const PAGE = `<style>${UTILITIES}</style><style>${css}</style>
<div class="orv-frame flex flex-col" data-messages="true" data-message-thread="true"
     style="--orv-visual-viewport-height: 460px; --orv-visual-viewport-top: 40px">
  <header class="h-14">Orvane</header>
  <main class="flex flex-1 flex-col px-4 pb-28">
    <section class="orv-messages-screen flex min-h-0 flex-1 flex-col gap-4 pt-5">
      <header class="orv-messages-chrome shrink-0">Messages</header>
      <div class="orv-messages-workspace flex min-h-0 flex-1">
        <div class="orv-messages-pane min-h-0 flex-1">
          <div class="orv-thread flex h-full min-h-0 flex-col">
            <div class="h-12 shrink-0">Thread header</div>
            <div class="min-h-0 flex-1">Messages</div>
            <div class="orv-thread-composer shrink-0 pb-3 pt-2"><div class="h-12">Composer</div></div>
          </div>
        </div>
      </div>
    </section>
  </main>
  <nav class="h-14">Navigation</nav>
</div>`

let browser: Browser

beforeAll(async () => {
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  })
}, 30_000)

afterAll(async () => {
  await browser?.close()
})

async function measure(width: number, height: number, composing: boolean) {
  const page = await browser.newPage({ viewport: { width, height } })
  try {
    await page.setContent(PAGE)
    return await page.evaluate((composing) => {
      document.body.classList.toggle('orv-chat-composing', composing)
      const shown = (selector: string) => getComputedStyle(document.querySelector(selector)!).display !== 'none'
      const screen = document.querySelector('.orv-messages-screen')!
      const style = getComputedStyle(screen)
      const box = screen.getBoundingClientRect()
      const composer = document.querySelector('.orv-thread-composer')!
      return {
        position: style.position,
        padding: [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft].join(' '),
        layer: style.position === 'fixed' ? { top: box.top, height: box.height, zIndex: style.zIndex, background: style.backgroundColor } : null,
        composerBottom: composer.getBoundingClientRect().bottom,
        composerPaddingBottom: getComputedStyle(composer).paddingBottom,
        shellHeader: shown('.orv-frame > header'),
        chrome: shown('.orv-messages-chrome'),
        navigation: shown('.orv-frame > nav'),
      }
    }, composing)
  } finally {
    await page.close()
  }
}

// A browser page on a busy machine can take a few seconds.
describe('Messages page layout around a thread', { timeout: 20_000 }, () => {
  it('on a narrow screen shows the thread alone, clear of the bottom navigation', async () => {
    expect(await measure(390, 800, false)).toMatchObject({
      position: 'static',
      padding: '0px 0px 88px 0px',
      shellHeader: false,
      chrome: false,
      navigation: true,
    })
  })

  it('while composing on a narrow screen puts the composer directly on top of the keyboard', async () => {
    // The keyboard leaves 460 px of visible viewport, 40 px down the layout viewport.
    expect(await measure(390, 800, true)).toEqual({
      position: 'fixed',
      padding: '0px 0px 0px 0px',
      layer: { top: 40, height: 460, zIndex: '70', background: 'rgb(10, 10, 10)' },
      composerBottom: 500,
      composerPaddingBottom: '12px',
      shellHeader: false,
      chrome: false,
      navigation: false,
    })
  })

  it('keeps the wide layout while composing', async () => {
    expect(await measure(1024, 800, true)).toMatchObject({ position: 'static', layer: null, shellHeader: true, chrome: true })
  })
})
