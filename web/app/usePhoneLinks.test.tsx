import { act, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { COMPOSE_BODY_KEY as COMPOSE_PANEL_BODY, COMPOSE_TO_KEY as COMPOSE_PANEL_TO } from '../messages/ComposePanel'
import { MESSAGE_DRAFT_PREFIX as THREAD_DRAFT_PREFIX } from '../messages/ConversationThread'
import { DIALED_TEXT_KEY as DIALER_KEY } from '../voice/dialer/useDialedText'
import type { HostBridge } from '../core/host/core'
import { NotifyContext } from '../core/shell/context'
import { fakeService } from '../core/testing/fakeService'
import { numberStatus } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'
import { COMPOSE_BODY_KEY, COMPOSE_TO_KEY, DIALED_TEXT_KEY, MESSAGE_DRAFT_PREFIX } from '../core/links/openLink'
import { PENDING_LINK_KEY } from '../core/links/pendingLink'
import { LINK_FAILED_TITLE, usePhoneLinks } from './usePhoneLinks'

// The shell's screens start from a member without a number.
const noNumber = numberStatus({ number: null })

// A stand-in of the host's bridge: a queue of answers for the pending link and the callbacks
// of the pages' event listeners, so a test can announce a new link as the host does.
let calls: [string, Record<string, unknown>][]
let callbacks: Map<number, (payload: unknown) => void>
let pending: unknown[]
let takeFailure: string | null

function installHost() {
  let next = 1
  const bridge: HostBridge = {
    invoke: (command, args) => {
      calls.push([command, args])
      if (command === 'pending_link_take') {
        if (takeFailure) return Promise.reject(takeFailure)
        return Promise.resolve(pending.shift() ?? null)
      }
      return Promise.resolve(null)
    },
    callback: (fn) => {
      callbacks.set(next, fn)
      return next++
    },
    dropCallback: (id) => void callbacks.delete(id),
  }
  ;(window as unknown as Record<string, unknown>).__ORVANE_IPC__ = bridge
}

function announce(payload: unknown) {
  const listener = calls.find(([command, args]) => command === 'event_listen' && args.event === 'open-link')
  expect(listener).toBeDefined()
  act(() => callbacks.get(listener![1].handler as number)!(payload))
}

const notify = vi.fn()
const CONVERSATION = { remote_number: '+13125550142', body: 'Hi', timestamp: '2024-05-01T10:00:00Z', direction: 'inbound', unread_count: 0 }

function Links() {
  const generation = usePhoneLinks()
  return <output data-testid="generation">{generation}</output>
}

function renderLinks() {
  const service = fakeService('api', {
    numbers: {
      mine: async () => ({
        ...noNumber,
        number: { id: 3, phone_number: '+13125550100', provider: 'p', provider_number_id: 'x', provider_status: 'active', status: 'active', leased_at: '', released_at: null },
      }),
    },
    messages: { conversations: async () => ({ conversations: [CONVERSATION] }) } as never,
  })
  return renderScreen(
    <NotifyContext.Provider value={notify}>
      <Links />
    </NotifyContext.Provider>,
    { service, path: '/contacts' },
  )
}

const location = () => screen.getByTestId('location').textContent
const generation = () => screen.getByTestId('generation').textContent
const takes = () => calls.filter(([command]) => command === 'pending_link_take').length

beforeEach(() => {
  calls = []
  callbacks = new Map()
  pending = []
  takeFailure = null
  notify.mockReset()
  sessionStorage.clear()
})

afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__ORVANE_IPC__
})

describe('the drafts a link fills in', () => {
  it('are the ones the Call and Messages screens read', () => {
    expect([DIALED_TEXT_KEY, COMPOSE_TO_KEY, COMPOSE_BODY_KEY, MESSAGE_DRAFT_PREFIX]).toEqual([
      DIALER_KEY,
      COMPOSE_PANEL_TO,
      COMPOSE_PANEL_BODY,
      THREAD_DRAFT_PREFIX,
    ])
  })
})

describe('phone links from the desktop app', () => {
  beforeEach(installHost)

  it('takes the link that waited at start, after listening, and opens the Call screen with its number', async () => {
    pending = [{ kind: 'tel', number: '(312) 555-0142' }]
    renderLinks()
    await waitFor(() => expect(location()).toBe('/dialer/%2B13125550142'))
    expect(sessionStorage.getItem(DIALED_TEXT_KEY)).toBe('+13125550142')
    expect(calls.map(([command]) => command)).toEqual(['event_listen', 'pending_link_take'])
    expect(generation()).toBe('1')
  })

  it('takes the link again on each announcement and acts only on what the take answers', async () => {
    renderLinks()
    await waitFor(() => expect(takes()).toBe(1))
    expect(location()).toBe('/contacts')

    // An announcement whose link was already taken: the take answers null and nothing happens.
    announce({ kind: 'tel', number: '+13125550199' })
    await waitFor(() => expect(takes()).toBe(2))
    expect(location()).toBe('/contacts')
    expect(generation()).toBe('0')

    // The payload is not the source: the link the take answers is.
    pending = [{ kind: 'sms', number: '+17735550108', body: 'Running late' }]
    announce({ kind: 'tel', number: '+13125550199' })
    await waitFor(() => expect(location()).toBe('/messages'))
    expect(sessionStorage.getItem(COMPOSE_TO_KEY)).toBe('(773) 555-0108')
    expect(sessionStorage.getItem(COMPOSE_BODY_KEY)).toBe('Running late')
    expect(generation()).toBe('1')
  })

  it('opens the existing conversation with the text as its draft', async () => {
    sessionStorage.setItem(COMPOSE_BODY_KEY, 'unrelated')
    pending = [{ kind: 'sms', number: '3125550142', body: 'See you at 6' }]
    renderLinks()
    await waitFor(() => expect(location()).toBe('/messages/%2B13125550142'))
    expect(sessionStorage.getItem(`${MESSAGE_DRAFT_PREFIX}+13125550142`)).toBe('See you at 6')
    expect(sessionStorage.getItem(COMPOSE_TO_KEY)).toBeNull()
    expect(sessionStorage.getItem(COMPOSE_BODY_KEY)).toBe('unrelated')
  })

  it('a new message without a text drops the text left from another message', async () => {
    sessionStorage.setItem(COMPOSE_BODY_KEY, 'meant for someone else')
    pending = [{ kind: 'sms', number: '+17735550108', body: '' }]
    renderLinks()
    await waitFor(() => expect(location()).toBe('/messages'))
    expect(sessionStorage.getItem(COMPOSE_TO_KEY)).toBe('(773) 555-0108')
    expect(sessionStorage.getItem(COMPOSE_BODY_KEY)).toBeNull()
  })

  it.each([
    ['a link that is no phone link', { kind: 'tel', number: 'javascript:alert(1)' }, 'This link does not hold a phone number Orvane can use.'],
    ['a link of an unknown kind', { kind: 'mailto', number: '+13125550142' }, 'This is not a phone link Orvane can open.'],
  ])('shows a message for %s and goes nowhere', async (_case, link, message) => {
    pending = [link]
    renderLinks()
    await waitFor(() => expect(notify).toHaveBeenCalledWith(LINK_FAILED_TITLE, message))
    expect(location()).toBe('/contacts')
    expect(generation()).toBe('0')
  })

  it('shows the host’s refusal of the take', async () => {
    takeFailure = 'main window unavailable'
    renderLinks()
    await waitFor(() => expect(notify).toHaveBeenCalledWith(LINK_FAILED_TITLE, 'main window unavailable'))
    expect(location()).toBe('/contacts')
  })

  it('stops listening when the signed-in screens go', async () => {
    const { unmount } = renderLinks()
    await waitFor(() => expect(takes()).toBe(1))
    unmount()
    expect(calls.at(-1)).toEqual(['event_unlisten', { event: 'open-link', handler: 1 }])
    expect(callbacks.size).toBe(0)
  })
})

describe('a phone link kept by a browser tab', () => {
  it('opens once the signed-in screens are up, and only once', async () => {
    sessionStorage.setItem(PENDING_LINK_KEY, JSON.stringify({ kind: 'tel', number: '+13125550142' }))
    const { unmount } = renderLinks()
    await waitFor(() => expect(location()).toBe('/dialer/%2B13125550142'))
    expect(sessionStorage.getItem(PENDING_LINK_KEY)).toBeNull()
    expect(calls).toEqual([])
    unmount()
    renderLinks()
    expect(location()).toBe('/contacts')
  })

  it('a damaged kept record is dropped', async () => {
    sessionStorage.setItem(PENDING_LINK_KEY, '{not json')
    renderLinks()
    expect(sessionStorage.getItem(PENDING_LINK_KEY)).toBeNull()
    expect(location()).toBe('/contacts')
    expect(notify).not.toHaveBeenCalled()
  })
})
