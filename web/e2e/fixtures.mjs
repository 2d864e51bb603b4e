// Shared pieces for end-to-end test files: the browser, the two served builds, the fake
// service's control API, and sign-in without going through the interface.
import assert from 'node:assert/strict'
import { chromium } from 'playwright-core'
import { fakeControl } from './fake-service/control.mjs'

function required(name) {
  const value = process.env[name]
  if (!value) throw new Error(`${name} is not set: run the end-to-end tests with "npm run test:e2e"`)
  return value
}

export const targets = {
  /** The default build (API mode against the release origin; `?mode=preview` opens the preview). */
  get preview() {
    return required('ORV_E2E_PREVIEW_URL')
  },
  /** The API-mode build, whose API origin is the fake service. */
  get api() {
    return required('ORV_E2E_API_URL')
  },
  get fake() {
    return required('ORV_E2E_FAKE_URL')
  },
  get previewDist() {
    return required('ORV_E2E_PREVIEW_DIST')
  },
  get apiDist() {
    return required('ORV_E2E_API_DIST')
  },
}

export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
]

/** Debian's Chromium, never a downloaded browser. */
export function launchBrowser(extraArgs = []) {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: [...CHROMIUM_FLAGS, ...extraArgs] })
}

const SUGGESTION_DISMISSED = 'orv_desktop_companion_suggestion_dismissed_v1'

/**
 * A fresh browser context (empty storage). The desktop companion suggestion would open as a
 * modal 900 ms after any frame and hide the page from the test, so it starts dismissed
 * unless `companionSuggestion: true`. Other options go to Playwright's `newContext`.
 */
export async function newContext(browser, { companionSuggestion = false, ...options } = {}) {
  const context = await browser.newContext(options)
  if (!companionSuggestion) {
    await context.addInitScript((key) => {
      try {
        localStorage.setItem(key, '1')
      } catch {
        // Pages without storage (about:blank) have nothing to dismiss.
      }
    }, SUGGESTION_DISMISSED)
  }
  return context
}

/** A page in its own fresh context (see `newContext`); closing the page's context closes both. */
export async function newPage(browser, options) {
  return (await newContext(browser, options)).newPage()
}

const control = fakeControl(() => targets.fake)

/** The fake service's control API. Users "river" (member) and "ops" (operator) exist after `reset()`. */
export const fake = {
  /** Back to the default data; `{ empty: true }` starts with nothing at all. */
  reset: (options) => control('POST', 'reset', options),
  /** Adds records: `{ users, numbers, contacts, messages, calls, voicemails, inviteCodes, config, telephony, readiness }`; owners by `username`. */
  seed: (data) => control('POST', 'seed', data),
  /** A valid token for a user, minted without a recorded request. */
  token: async (username) => (await control('POST', 'token', { username })).token,
  /** Every API request received since the last reset; CORS preflights only with `{ preflights: true }`. */
  requests: async ({ preflights = false } = {}) => (await control('GET', preflights ? 'requests?preflights' : 'requests')).requests,
  clearRequests: () => control('DELETE', 'requests'),
  /** Makes requests to `path` (and `method`, when given) fail with `status` and `detail`, `times` times (default: always). */
  fail: (rule) => control('POST', 'fail', rule),
  /** Sends a server event to every open event stream. */
  event: (event) => control('POST', 'events', event),
  /** The first recorded request that `match` accepts, waiting up to `timeout` ms for it to arrive. */
  async waitForRequest(match, timeout = 5000) {
    const until = Date.now() + timeout
    for (;;) {
      const found = (await fake.requests()).find(match)
      if (found) return found
      if (Date.now() > until) throw new Error('the fake service received no such request')
      await new Promise((resolve) => setTimeout(resolve, 50))
    }
  },
  /** Sets the carrier's status of outbound call `callId` (`normalized_status`, optional `status` fields). */
  callStatus: (callId, normalizedStatus, status = {}) => control('POST', 'call-status', { call_id: callId, normalized_status: normalizedStatus, status }),
  /** Sets what the service reports for offered call `providerCallId` (`{ ringing, normalized_status, display_status }`). */
  incomingStatus: (providerCallId, status) => control('POST', 'incoming-status', { provider_call_id: providerCallId, status }),
  state: () => control('GET', 'state'),
}

export const PASSWORD = 'correct horse battery'

/**
 * Writes browser storage for an origin before the client runs there: the not-found page of
 * the static host has no script, so nothing reads the values before the test navigates on.
 */
export async function seedStorage(page, origin, { local = {}, session = {} } = {}) {
  await page.goto(`${origin}/__e2e-storage`)
  await page.evaluate(
    ([l, s]) => {
      for (const [key, value] of Object.entries(l)) localStorage.setItem(key, value)
      for (const [key, value] of Object.entries(s)) sessionStorage.setItem(key, value)
    },
    [local, session],
  )
}

/** Signs `username` in on the API-mode build by storing a token, as a kept login does. */
export async function signIn(page, username, { persist = true } = {}) {
  const token = await fake.token(username)
  await seedStorage(page, targets.api, persist ? { local: { orv_token: token } } : { session: { orv_token: token } })
  return token
}

/** Opens a preview session on the default build, as "Open app preview" with the login kept does. */
export async function openPreviewSession(page) {
  await seedStorage(page, targets.preview, { local: { orv_preview_active: 'true' } })
}

/** The toast on screen (at most one); its title and description are its text. */
export function shownToast(page) {
  return page.locator('.orv-toast')
}

/**
 * Runs `check` until its assertions hold, for up to `timeout` ms, and then throws its last
 * assertion failure. For a state that the page reaches a render or a reload after the moment
 * a test waited for (a new URL, a request, an element going away); other errors end it at once.
 */
export async function eventually(check, { timeout = 5000 } = {}) {
  const until = Date.now() + timeout
  for (;;) {
    try {
      return await check()
    } catch (error) {
      if (!(error instanceof assert.AssertionError) || Date.now() > until) throw error
    }
    await new Promise((resolve) => setTimeout(resolve, 50))
  }
}

/** Script errors of a page, so a test can assert there were none. */
export function collectPageErrors(page) {
  const errors = []
  page.on('pageerror', (error) => errors.push(error.message))
  return errors
}

export async function storageOf(page, key) {
  return page.evaluate((k) => ({ local: localStorage.getItem(k), session: sessionStorage.getItem(k) }), key)
}
