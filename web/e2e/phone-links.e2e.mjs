/* global document, window -- used inside the page */
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { PASSWORD, collectPageErrors, fake, launchBrowser, newContext, openPreviewSession, shownToast, signIn, targets } from './fixtures.mjs'

const link = (uri) => `/link?uri=${encodeURIComponent(uri)}`
const dialed = (page) => page.getByLabel('Dialed number')
// Anything the client asked the service to do rather than to read: a call, a message, a change.
const changes = async () => (await fake.requests()).filter((request) => request.method !== 'GET')

describe('phone links opened in a browser', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())
  beforeEach(() => fake.reset())

  it('a tel link fills the dialer and dials nothing', async () => {
    const context = await newContext(browser)
    const page = await context.newPage()
    const errors = collectPageErrors(page)
    await signIn(page, 'river')
    await fake.clearRequests()
    await page.goto(`${targets.api}${link('tel:+1-312-555-0199;ext=12')}`)
    await page.waitForURL((url) => url.pathname === '/dialer/%2B13125550199')
    assert.equal(await dialed(page).textContent(), '(312) 555-0199')
    await page.getByRole('button', { name: 'Enable calling' }).waitFor()
    assert.deepEqual(await changes(), [])
    assert.ok(!(await fake.requests()).some((request) => /^\/api\/voice(\/|\?|$)/.test(request.path)), 'no voice request')
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('an sms link waits for sign-in, then opens a new message with its text, unsent', async () => {
    const context = await newContext(browser)
    const page = await context.newPage()
    const errors = collectPageErrors(page)
    await page.goto(`${targets.api}${link('sms:773.555.0108,+13125550142?body=Running%20late%2C%20sorry')}`)
    await page.getByRole('heading', { name: 'Log in to your number' }).waitFor()
    await page.getByLabel('Username').fill('river')
    await page.getByLabel('Password').fill(PASSWORD)
    await page.getByRole('checkbox', { name: 'Usage acknowledgment' }).check()
    await page.getByRole('button', { name: /^Log in/ }).click()
    await page.waitForURL((url) => url.pathname === '/messages')
    assert.equal(await page.getByRole('textbox', { name: 'To' }).inputValue(), '(773) 555-0108')
    assert.equal(await page.getByRole('textbox', { name: 'Message' }).inputValue(), 'Running late, sorry')
    assert.deepEqual(
      (await changes()).map((request) => request.path),
      ['/api/auth/login'],
    )
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('an sms link to a number with a conversation opens it with the text in its composer', async () => {
    const context = await newContext(browser)
    const page = await context.newPage()
    await signIn(page, 'river')
    await fake.clearRequests()
    await page.goto(`${targets.api}${link('sms:(312)%20555-0142?body=See%20you%20at%206')}`)
    await page.waitForURL((url) => url.pathname === '/messages/%2B13125550142')
    await page.getByRole('heading', { name: 'Mara Quill' }).first().waitFor()
    assert.equal(await page.getByRole('textbox', { name: 'Message' }).inputValue(), 'See you at 6')
    assert.deepEqual(await changes(), [])
    await context.close()
  })

  for (const [name, uri, message] of [
    ['a script', 'javascript:alert(1)', 'This is not a phone link Orvane can open.'],
    ['a number with letters', 'tel:1-800-FLOWERS', 'This link does not hold a phone number Orvane can use.'],
    ['an sms link without a number', 'sms:?body=hello', 'This link does not name a phone number.'],
  ]) {
    it(`refuses ${name} with a message and goes nowhere`, async () => {
      const context = await newContext(browser)
      const page = await context.newPage()
      await signIn(page, 'river')
      await page.goto(`${targets.api}${link(uri)}`)
      await page.getByRole('heading', { name: 'Phone link not opened' }).waitFor()
      assert.equal(await page.getByRole('alert').textContent(), message)
      assert.equal(new URL(page.url()).pathname, '/link')
      assert.equal(await page.evaluate(() => sessionStorage.getItem('orv_pending_link_v1')), null)
      await context.close()
    })
  }

  it('opens a tel link on the fictional data of the preview', async () => {
    const context = await newContext(browser)
    const page = await context.newPage()
    await openPreviewSession(page)
    await page.goto(`${targets.preview}${link('tel:+17735550108')}&mode=preview`)
    await page.waitForURL((url) => url.pathname === '/dialer/%2B17735550108')
    await page.getByRole('button', { name: 'Show phone number for Nadia Ferrow' }).waitFor()
    await context.close()
  })
})

// A page-level stand-in of the desktop host's bridge: its pending link, its "open-link" event
// and its start-at-sign-in setting. The preview keeps the page off the network, which inside the
// host would travel through the host's fetch bridge.
function hostStandIn({ pending = null, autostart = false } = {}) {
  window.__host = { pending, autostart, refuse: null, calls: [], listeners: new Map() }
  const host = window.__host
  const callbacks = new Map()
  let next = 1
  window.__hostEmit = (event, payload) => {
    for (const [id, name] of host.listeners) if (name === event) callbacks.get(id)?.(payload)
  }
  window.__ORVANE_IPC__ = {
    callback(fn) {
      callbacks.set(next, fn)
      return next++
    },
    dropCallback(id) {
      callbacks.delete(id)
    },
    async invoke(command, args) {
      host.calls.push([command, args])
      switch (command) {
        case 'event_listen':
          host.listeners.set(args.handler, args.event)
          return null
        case 'event_unlisten':
          host.listeners.delete(args.handler)
          return null
        case 'pending_link_take': {
          const taken = host.pending
          host.pending = null
          return taken
        }
        case 'autostart_get':
          return { enabled: host.autostart }
        case 'autostart_set':
          if (host.refuse) throw host.refuse
          host.autostart = args.enabled
          return null
        default:
          return null
      }
    },
  }
}

describe('phone links and start-up inside the desktop app', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())

  async function hostedPage(options, contextOptions = {}) {
    const context = await newContext(browser, contextOptions)
    const page = await context.newPage()
    await openPreviewSession(page)
    await page.addInitScript(hostStandIn, options)
    return { context, page }
  }
  const commands = (page) => page.evaluate(() => window.__host.calls.map(([command]) => command))

  it('opens the link that waited at start, once the screens are up', async () => {
    const { context, page } = await hostedPage({ pending: { kind: 'tel', number: '(312) 555-0199' } })
    const errors = collectPageErrors(page)
    await page.goto(`${targets.preview}/contacts?mode=preview`)
    await page.waitForURL((url) => url.pathname === '/dialer/%2B13125550199')
    assert.equal(await dialed(page).textContent(), '(312) 555-0199')
    const sequence = await page.evaluate(() =>
      window.__host.calls.filter(([command, args]) => command === 'pending_link_take' || args?.event === 'open-link').map(([command]) => command),
    )
    assert.deepEqual(sequence, ['event_listen', 'pending_link_take'])
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('takes the link again on each "open-link" and acts only on what the take answers', async () => {
    const { context, page } = await hostedPage({})
    await page.goto(`${targets.preview}/contacts?mode=preview`)
    await page.getByRole('heading', { name: 'Contacts' }).waitFor()
    await page.waitForFunction(() => window.__host.calls.some(([command]) => command === 'pending_link_take'))

    await page.evaluate(() => {
      window.__host.pending = { kind: 'sms', number: '+17735550108', body: 'Bread is in the car' }
      window.__hostEmit('open-link', window.__host.pending)
    })
    await page.waitForURL((url) => url.pathname === '/messages/%2B17735550108')
    const composer = page.getByRole('textbox', { name: 'Message' })
    await composer.waitFor()
    assert.equal(await composer.inputValue(), 'Bread is in the car')

    // The same announcement again: the host has nothing pending, so nothing moves.
    const takes = async () => (await commands(page)).filter((command) => command === 'pending_link_take').length
    const before = await takes()
    await page.evaluate(() => window.__hostEmit('open-link', { kind: 'tel', number: '+13125550199' }))
    await page.waitForFunction((count) => window.__host.calls.filter(([c]) => c === 'pending_link_take').length > count, before)
    assert.equal(new URL(page.url()).pathname, '/messages/%2B17735550108')

    // A tel link while the Call screen shows another number: the screen takes the new one.
    await page.evaluate(() => {
      window.__host.pending = { kind: 'tel', number: '+13125550199' }
      window.__hostEmit('open-link', null)
    })
    await page.waitForURL((url) => url.pathname === '/dialer/%2B13125550199')
    // The member edits the number; the same link again brings it back.
    await page.getByRole('button', { name: 'Backspace number' }).focus()
    await page.keyboard.press('Enter')
    await page.waitForFunction(() => document.querySelector('[aria-label="Dialed number"]')?.textContent !== '(312) 555-0199')
    await page.evaluate(() => {
      window.__host.pending = { kind: 'tel', number: '+13125550199' }
      window.__hostEmit('open-link', null)
    })
    await page.waitForFunction(() => window.__host.pending === null)
    await page.waitForFunction(() => document.querySelector('[aria-label="Dialed number"]')?.textContent === '(312) 555-0199')

    await page.evaluate(() => {
      window.__host.pending = { kind: 'tel', number: 'javascript:alert(1)' }
      window.__hostEmit('open-link', null)
    })
    await shownToast(page).getByText('Phone link not opened').waitFor()
    assert.equal(new URL(page.url()).pathname, '/dialer/%2B13125550199')
    await context.close()
  })

  it('"Open Orvane when you sign in" shows and changes what the app holds, and puts itself back on a refusal', async () => {
    const { context, page } = await hostedPage({ autostart: false })
    await page.goto(`${targets.preview}/settings?mode=preview`)
    const toggle = page.getByRole('switch', { name: 'Open Orvane when you sign in' })
    await page.waitForFunction(() => window.__host.calls.some(([command]) => command === 'autostart_get'))
    assert.equal(await toggle.isChecked(), false)
    assert.equal(await page.getByRole('button', { name: 'Open phone links with Orvane' }).count(), 0)

    await toggle.click()
    await page.waitForFunction(() => window.__host.autostart === true)
    await eventuallyChecked(toggle, true)

    await page.evaluate(() => {
      window.__host.refuse = 'access denied'
    })
    await toggle.click()
    await page.getByRole('alert').getByText('Could not turn off opening at sign-in: access denied').waitFor()
    await eventuallyChecked(toggle, true)
    assert.equal(await page.evaluate(() => window.__host.autostart), true)

    await page.reload()
    await page.waitForFunction(() => window.__host.calls.some(([command]) => command === 'autostart_get'))
    await context.close()
  })
})

async function eventuallyChecked(toggle, checked) {
  await toggle.page().waitForFunction(
    ([want]) => document.querySelector('[role="switch"][aria-describedby="autostart-note"]')?.checked === want && !document.querySelector('[role="switch"][aria-describedby="autostart-note"]').disabled,
    [checked],
  )
  assert.equal(await toggle.isChecked(), checked)
}

describe('the Settings card for links and start-up', () => {
  let browser
  before(async () => {
    browser = await launchBrowser()
  })
  after(() => browser?.close())

  it('in a browser registers Orvane for tel and sms links', async () => {
    const context = await newContext(browser)
    const page = await context.newPage()
    await openPreviewSession(page)
    await page.addInitScript(() => {
      window.__registered = []
      navigator.registerProtocolHandler = (scheme, url) => window.__registered.push([scheme, url])
    })
    await page.goto(`${targets.preview}/settings?mode=preview`)
    await page.getByRole('button', { name: 'Open phone links with Orvane' }).click()
    await page.getByRole('status').getByText(/Your browser may ask you to confirm/).waitFor()
    assert.deepEqual(await page.evaluate(() => window.__registered), [
      ['tel', `${targets.preview}/link?uri=%s`],
      ['sms', `${targets.preview}/link?uri=%s`],
    ])
    await context.close()
  })

  for (const [where, hosted, control] of [
    ['a browser', false, (page) => page.getByRole('button', { name: 'Open phone links with Orvane' })],
    ['the desktop app', true, (page) => page.getByRole('switch', { name: 'Open Orvane when you sign in' })],
  ]) {
    for (const viewport of [
      { width: 460, height: 760 },
      { width: 390, height: 844 },
    ]) {
      it(`fits ${viewport.width}x${viewport.height} in ${where}`, async () => {
        const context = await newContext(browser, { viewport })
        const page = await context.newPage()
        await openPreviewSession(page)
        if (hosted) await page.addInitScript(hostStandIn, {})
        await page.goto(`${targets.preview}/settings?mode=preview`)
        const card = page.getByRole('region', { name: hosted ? 'Desktop app' : 'Phone links' })
        const target = control(page)
        await target.scrollIntoViewIfNeeded()
        const [box, cardBox] = [await target.boundingBox(), await card.boundingBox()]
        assert.ok(cardBox.x >= 0 && cardBox.x + cardBox.width <= viewport.width, `card inside the window: ${JSON.stringify(cardBox)}`)
        assert.ok(box.x >= cardBox.x && box.x + box.width <= cardBox.x + cardBox.width, `control inside its card: ${JSON.stringify(box)}`)
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth)
        assert.equal(overflow, 0)
        // Nothing of the card hides another: the point at the control's middle is the control.
        const hit = await page.evaluate(
          ({ x, y }) => {
            const element = document.elementFromPoint(x, y)
            return element?.closest('button, label')?.textContent?.trim() ?? null
          },
          { x: box.x + box.width / 2, y: box.y + box.height / 2 },
        )
        assert.ok(hit && /Open (phone links with Orvane|Orvane when you sign in)/.test(hit), `control at its place: ${hit}`)
        await context.close()
      })
    }
  }
})
