import { act, fireEvent, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeService } from '../core/testing/fakeService'
import { contact, numberStatus } from '../core/testing/fixtures'
import type { Conversation } from '../core/records'
import { previewService, renderMessages, stubScrollIntoView } from './messagesTesting'

beforeEach(() => {
  stubScrollIntoView()
})

const list = () => screen.getByRole('region', { name: 'Conversation list' })
const rows = () => within(list()).getAllByRole('button')
const composeToggle = () => screen.getByRole('button', { name: 'Compose message' })

function conversation(remote_number: string, body = 'Hello there', unread_count = 0): Conversation {
  return { remote_number, body, timestamp: '2025-03-02T10:00:00Z', direction: 'inbound', unread_count }
}

/** An API-mode service with the given conversations and contacts. */
function api(conversations: Conversation[] | Error, contacts = [contact(3, 'Orla Brenn', '+13125550142')]) {
  const service = fakeService('api', {
    messages: {
      conversations: vi.fn(async () => {
        if (conversations instanceof Error) throw conversations
        return { conversations }
      }),
      conversation: vi.fn(async () => ({ messages: [] })),
    },
    contacts: { list: vi.fn(async () => ({ contacts })) },
  })
  return { service, ops: service, emit: service.emit, subscribers: service.subscribers }
}

describe('Messages screen: the list', () => {
  it('shows the conversations in the service order with names, initials, times and unread pills', async () => {
    const { service } = previewService()
    await renderMessages(service)
    await screen.findByText('Nadia Ferrow')
    expect(rows()).toHaveLength(8)
    const [first, , third] = rows()
    expect(first).toHaveTextContent(/^NFNadia Ferrow.*Sure, I'll pick it up at quarter to ten\.1 unread$/)
    expect(within(first).getByText('unread').parentElement).toHaveClass('bg-orv-green')
    expect(first.querySelector('time')).toHaveAttribute('datetime', expect.stringMatching(/^\d{4}-\d{2}-\d{2}T/))
    // A number without a contact shows in display form, no pill when all is read.
    const bikeShop = rows().find((row) => row.textContent?.includes('(305) 555-0166'))
    expect(bikeShop).toBeDefined()
    expect(third).not.toHaveTextContent('unread')
  })

  it.each(['%2B13125550142', '3125550142', '(312)%20555-0142'])('selects +13125550142 from the route %s', async (param) => {
    const { ops, service } = api([conversation('+13125550119'), conversation('+13125550142')])
    await renderMessages(service, `/messages/${param}`, numberStatus())
    await screen.findByText('Orla Brenn', { selector: 'h2' })
    const tinted = rows().filter((row) => row.getAttribute('aria-current') === 'true')
    expect(tinted).toHaveLength(1)
    expect(tinted[0]).toHaveTextContent('Orla Brenn')
    expect(ops.messages.conversation).toHaveBeenCalledWith('+13125550142')
  })

  it('opens a thread when a row is pressed', async () => {
    const user = userEvent.setup()
    const { service } = api([conversation('+13125550119')], [])
    const view = await renderMessages(service, '/messages', numberStatus())
    await user.click(await screen.findByRole('button', { name: /\(312\) 555-0119/ }))
    expect(view.location()).toBe('/messages/%2B13125550119')
    expect(await screen.findByText('Unnamed number')).toBeInTheDocument()
  })

  it('shows a failed load above an empty list', async () => {
    const { service } = api(new Error('Inbox unreachable'))
    await renderMessages(service, '/messages', numberStatus())
    expect(await screen.findByRole('alert')).toHaveTextContent('Inbox unreachable')
    expect(within(list()).getByText('No conversations yet')).toBeInTheDocument()
    expect(within(list()).getByText('Start a message when you are ready.')).toBeInTheDocument()
  })

  it.each([
    { case: 'no number', mine: { ...numberStatus(), number: null }, text: 'Choose an active number before starting a conversation.' },
    { case: 'telephony down', mine: numberStatus({ telephony: { available: false, message: 'Texting is paused for maintenance.' } }), text: 'Texting is paused for maintenance.' },
  ])('with $case shows the unavailable card, no workspace and a disabled compose toggle', async ({ mine, text }) => {
    const { service, ops } = api([conversation('+13125550119')])
    await renderMessages(service, '/messages', mine)
    expect(screen.getByText('Your inbox will open with your number.')).toBeInTheDocument()
    expect(screen.getByText(text)).toBeInTheDocument()
    expect(screen.queryByRole('region', { name: 'Conversation list' })).not.toBeInTheDocument()
    expect(composeToggle()).toBeDisabled()
    expect(ops.messages.conversations).not.toHaveBeenCalled()
  })

  it.each([
    { stored: '180', offset: 180 },
    { stored: 'NaN', offset: 0 },
    { stored: 'top', offset: 0 },
  ])('restores the list offset $stored and remembers every scroll', async ({ stored, offset }) => {
    sessionStorage.setItem('orv_messages_scroll_top', stored)
    const { service } = previewService()
    await renderMessages(service)
    await screen.findByText('Nadia Ferrow')
    expect(list().scrollTop).toBe(offset)
    list().scrollTop = 64
    fireEvent.scroll(list())
    expect(sessionStorage.getItem('orv_messages_scroll_top')).toBe('64')
  })
})

describe('Messages screen: server events', () => {
  it('refreshes by family while shown and stops listening when left', async () => {
    const { service, ops, emit, subscribers } = api([conversation('+13125550119')])
    const view = await renderMessages(service, '/messages/%2B13125550119', numberStatus())
    await screen.findByText('Unnamed number')
    await waitFor(() => expect(ops.messages.conversation).toHaveBeenCalledTimes(1))
    const counts = () => [ops.messages.conversations.mock.calls.length, ops.messages.conversation.mock.calls.length, ops.contacts.list.mock.calls.length]
    expect(counts()).toEqual([1, 1, 1])

    act(() => emit({ type: 'number.released' }))
    act(() => emit({ type: 'sms.read', remote_number: '+13125550119' }))
    await waitFor(() => expect(counts()).toEqual([2, 2, 1]))
    act(() => emit({ type: 'contact.created' }))
    await waitFor(() => expect(counts()).toEqual([2, 2, 2]))

    expect(subscribers()).toBe(1)
    view.unmount()
    expect(subscribers()).toBe(0)
  })

  it('turns a number into a name when a contact is created elsewhere', async () => {
    const { service } = previewService()
    await renderMessages(service)
    await screen.findByText('Nadia Ferrow')
    await service.contacts.create({ name: 'Bike Shop', phone_number: '3055550166' })
    expect(await screen.findByText('Bike Shop')).toBeInTheDocument()
  })
})
