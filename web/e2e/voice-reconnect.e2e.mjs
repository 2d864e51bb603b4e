// Calling that comes back by itself: the production build's real SDK against the relay double,
// whose socket drops, whose sessions are taken back or forgotten, and which refuses connections.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { DESKTOP, HOST_WINDOW, callingSession, size } from './calling-session.mjs'

describe('calling that comes back by itself', () => {
  const suite = callingSession()
  const { open, enableCalling, startCall, reconnecting, startCallOffered, dock, registrations, tokens, ringsAndAnswers } = suite

  for (const viewport of [HOST_WINDOW, DESKTOP]) {
    it(`keeps a call through a short drop of the socket, which the SDK takes back (${size(viewport)})`, async () => {
      const { page, relay } = await open(viewport)
      await enableCalling()
      const callID = await ringsAndAnswers('+13125550177')
      relay.drop()
      await relay.until(() => relay.log.some((entry) => entry.type === 'session' && entry.resumed), { what: 'the session to be taken back' })
      // The same session: no new token, no new registration, and the call goes on.
      await dock().getByText(/^Connected/).waitFor()
      assert.equal(await tokens(), 1)
      assert.equal(registrations(), 1)
      // Well past the time the engine gives the SDK to take its session back.
      await page.waitForTimeout(11_000)
      await dock().getByText(/^Connected/).waitFor()
      assert.equal(registrations(), 1)
      await dock().getByRole('button', { name: 'Hang up call' }).click()
      await relay.waitForRequest('verto.bye', { where: (m) => m.params.callID === callID })
      await dock().waitFor({ state: 'detached' })
      await startCallOffered()
      assert.deepEqual(suite.errors, [])
    })

    it(`registers anew when the relay forgot the session, and the next call rings untouched (${size(viewport)})`, async () => {
      const { page, relay } = await open(viewport)
      await enableCalling()
      await ringsAndAnswers('+13125550177')
      relay.drop({ forget: true })
      // The call went with the session: the dock says so, then goes.
      await dock().getByText('Call lost: the connection dropped').waitFor({ timeout: 15_000 })
      await page.getByRole('alert').getByText('The call was lost when the connection to calling dropped.').waitFor()
      await relay.until(() => registrations() === 2 && relay.registered, { timeout: 30_000, what: 'a new registration' })
      assert.equal(await tokens(), 2)
      await dock().waitFor({ state: 'detached', timeout: 15_000 })
      await startCallOffered()
      await ringsAndAnswers('+13125550188')
      assert.deepEqual(suite.errors, [])
    })
  }

  it('keeps trying while the relay refuses new connections, says why, and is back once it takes them', async () => {
    const { page, relay } = await open(DESKTOP)
    await enableCalling()
    relay.refuseConnections()
    relay.drop({ forget: true })
    await reconnecting().waitFor()
    assert.equal(await startCall().getAttribute('aria-disabled'), 'true')
    // The SDK cannot get back in; the engine gives up on the session and tries with new tokens.
    await page
      .getByRole('alert')
      .getByText(/^Calling is not connected: .*\. Trying again automatically\.$/)
      .waitFor({ timeout: 45_000 })
    assert.ok((await tokens()) >= 2, 'a fresh token for the new session')
    assert.ok(relay.refused >= 2, `the relay refused ${relay.refused} connections`)
    await reconnecting().waitFor()
    relay.refuseConnections(false)
    await startCallOffered(60_000)
    await relay.until(() => relay.registered, { what: 'the subscriber to be online again' })
    await page.getByRole('alert').waitFor({ state: 'detached' })
    await ringsAndAnswers('+13125550188')
    assert.deepEqual(suite.errors, [])
  })
})
