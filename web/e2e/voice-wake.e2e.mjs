// Calling after the network, the machine or the service went away: the production build's real
// SDK against the relay double, with the browser offline, the clock jumped as a sleep would, and
// the fake service refusing the voice token.
/* global window -- used inside the page */
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { fake } from './fixtures.mjs'
import { DESKTOP, HOST_WINDOW, callingSession, size } from './calling-session.mjs'

describe('calling after the network, a sleep or a refusal', () => {
  const suite = callingSession()
  const { open, enableCalling, startCall, reconnecting, startCallOffered, registrations, tokens, ringsAndAnswers } = suite

  it('stops trying when the service refuses the voice token, and says so', async () => {
    const { page, relay } = await open(DESKTOP)
    await enableCalling()
    await fake.fail({ method: 'POST', path: '/api/voice/token', status: 403, detail: 'Calling is switched off for this member.' })
    relay.drop({ forget: true })
    await page.getByRole('alert').getByText('Calling stopped: Calling is switched off for this member. Tap Enable calling to try again.').waitFor({ timeout: 30_000 })
    await page.getByRole('button', { name: 'Enable calling' }).waitFor()
    assert.equal(await tokens(), 2)
    // Nothing more is tried by itself: not after a while, nor when the network returns.
    await page.evaluate(() => window.dispatchEvent(new Event('online')))
    await page.waitForTimeout(8_000)
    assert.equal(await tokens(), 2)
    assert.equal(registrations(), 1)
    assert.deepEqual(suite.errors, [])
  })

  for (const viewport of [HOST_WINDOW, DESKTOP]) {
    it(`says calling is reconnecting while offline, and is back when online without a new token (${size(viewport)})`, async () => {
      const { page, relay } = await open(viewport)
      await enableCalling()
      await suite.context.setOffline(true)
      await reconnecting().waitFor()
      assert.equal(await startCall().getAttribute('aria-disabled'), 'true')
      await suite.context.setOffline(false)
      await startCallOffered()
      // The relay confirmed the registration the socket kept.
      await relay.until(() => registrations() === 2, { what: 'the registration to be confirmed' })
      assert.equal(await tokens(), 1)
      await ringsAndAnswers('+13125550188')
      assert.equal(await page.getByText('Reconnecting calling…').count(), 0)
      assert.deepEqual(suite.errors, [])
    })
  }

  it('registers anew at once after a sleep, and the next call rings untouched', async () => {
    const { page, relay } = await open(HOST_WINDOW, { clock: true })
    await enableCalling()
    // Five minutes pass at once, as they do for a machine that slept.
    await page.clock.fastForward('05:00')
    await relay.until(() => registrations() === 2 && relay.registered, { timeout: 30_000, what: 'a new registration' })
    assert.equal(await tokens(), 2)
    await startCallOffered()
    await ringsAndAnswers('+13125550188')
    assert.deepEqual(suite.errors, [])
  })
})
