import { screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeService } from '../core/testing/fakeService'
import { numberStatus } from '../core/testing/fixtures'
import { previewService, renderMessages, stubScrollIntoView } from './messagesTesting'

let scrolled: ReturnType<typeof stubScrollIntoView>
beforeEach(() => {
  scrolled = stubScrollIntoView()
})

const NADIA = '/messages/%2B17735550108'
const BIKE_SHOP = '/messages/%2B13055550166'
const threadField = () => document.querySelector<HTMLTextAreaElement>("[data-orv-message-input='true']")!
const sendButton = () => screen.getByRole('button', { name: 'Send message' })
const log = () => screen.getByRole('log')
const row = (name: RegExp) => within(screen.getByRole('region', { name: 'Conversation list' })).getByRole('button', { name })

async function open(path: string) {
  const { service } = previewService()
  const view = await renderMessages(service, path)
  await waitFor(() => expect(log().querySelectorAll('article').length).toBeGreaterThan(0))
  return { service, view, user: userEvent.setup() }
}

describe('conversation thread', () => {
  it('names a contact, shows the messages oldest first and keeps the newest in view', async () => {
    const { view, user } = await open(NADIA)
    const header = screen.getByRole('heading', { name: 'Nadia Ferrow' }).parentElement!
    expect(header).toHaveTextContent('(773) 555-0108')
    expect(screen.queryByRole('button', { name: /to contacts$/ })).not.toBeInTheDocument()

    const bubbles = [...log().querySelectorAll('article')]
    expect(bubbles.map((bubble) => bubble.dataset.direction)).toEqual(['inbound', 'outbound', 'inbound', 'inbound', 'outbound'])
    expect(bubbles[0]).toHaveTextContent('Morning! Still on for the market Saturday?')
    expect(bubbles[1]).toHaveTextContent('preview delivered')
    expect(bubbles[0]).not.toHaveTextContent('received')
    expect(scrolled).toHaveBeenLastCalledWith({ block: 'end' })

    await user.click(screen.getByRole('button', { name: 'Call (773) 555-0108' }))
    expect(view.location()).toBe('/dialer/%2B17735550108')
  })

  it('clears the unread pill of the conversation it opens', async () => {
    const { service } = previewService()
    await renderMessages(service, NADIA)
    await waitFor(() => expect(row(/Nadia Ferrow/)).not.toHaveTextContent('unread'))
    expect(row(/Casper Lindqvist/)).toHaveTextContent('1 unread')
  })

  it('keeps each conversation its own draft across switching and reload, and drops an emptied one', async () => {
    const { user, view } = await open(NADIA)
    await user.type(threadField(), 'For Nadia')
    await user.click(row(/Casper Lindqvist/))
    await waitFor(() => expect(view.location()).toBe('/messages/%2B13125550153'))
    expect(threadField()).toHaveValue('')
    await user.type(threadField(), 'For Casper')
    await user.click(row(/Nadia Ferrow/))
    expect(threadField()).toHaveValue('For Nadia')

    view.unmount()
    await renderMessages(previewService().service, '/messages/%2B13125550153')
    expect(threadField()).toHaveValue('For Casper')
    await userEvent.setup().clear(threadField())
    expect(sessionStorage.getItem('orv_message_draft:+13125550153')).toBeNull()
    expect(sessionStorage.getItem('orv_message_draft:+17735550108')).toBe('For Nadia')
  })

  it('sends on Enter only when there is text, and Shift+Enter starts a new line', async () => {
    const { user, view } = await open(NADIA)
    await user.type(threadField(), '   {Enter}')
    expect(threadField()).toHaveValue('   ')
    expect(sendButton()).toBeDisabled()
    await user.clear(threadField())

    await user.type(threadField(), '  See you{Shift>}{Enter}{/Shift}there')
    expect(threadField()).toHaveValue('  See you\nthere')
    await user.keyboard('{Enter}')

    await waitFor(() => expect(view.notify).toHaveBeenCalledWith('Preview message added', 'Nothing was sent to a carrier.'))
    expect(threadField()).toHaveValue('')
    expect(sessionStorage.getItem('orv_message_draft:+17735550108')).toBeNull()
    expect(threadField()).toHaveFocus()
    await waitFor(() => expect(log().querySelectorAll('article')).toHaveLength(6))
    expect(row(/Nadia Ferrow/)).toHaveTextContent('See you there')
  })

  it('keeps the focus on the field when the send button is pressed with a pointer', async () => {
    const { user, view } = await open(NADIA)
    await user.type(threadField(), 'On my way')
    await user.click(sendButton())
    await waitFor(() => expect(view.notify).toHaveBeenCalled())
    expect(threadField()).toHaveFocus()
    expect(log()).toHaveTextContent('On my way')
  })

  it('shows a refused send above the field and keeps the draft', async () => {
    const user = userEvent.setup()
    const service = fakeService('api', {
      messages: {
        conversations: async () => ({ conversations: [] }),
        conversation: async () => ({ messages: [] }),
        send: vi.fn(async () => {
          throw new Error('Daily text limit reached')
        }),
      },
      contacts: { list: async () => ({ contacts: [] }) },
    })
    const view = await renderMessages(service, '/messages/3125550142', numberStatus())
    expect(threadField()).toHaveAttribute('placeholder', 'Message')
    await user.type(threadField(), 'Are you there?{Enter}')
    expect(await screen.findByRole('alert')).toHaveTextContent('Daily text limit reached')
    expect(threadField()).toHaveValue('Are you there?')
    expect(view.notify).not.toHaveBeenCalled()
  })

  it('shows a failed load in the message area and still sends', async () => {
    const user = userEvent.setup()
    const conversation = vi
      .fn()
      .mockRejectedValueOnce(new Error('Thread unavailable'))
      .mockResolvedValue({ messages: [{ id: 1, number_id: 1, remote_number: '+13125550142', direction: 'outbound', body: 'Retry worked', timestamp: '2025-03-02T10:00:00Z', read_at: null, provider_status: 'queued' }] })
    const service = fakeService('api', {
      messages: { conversations: async () => ({ conversations: [] }), conversation, send: async () => ({}) },
      contacts: { list: async () => ({ contacts: [] }) },
    })
    const view = await renderMessages(service, '/messages/3125550142', numberStatus())
    expect(await within(log()).findByRole('alert')).toHaveTextContent('Thread unavailable')
    await user.type(threadField(), 'Retry{Enter}')
    await waitFor(() => expect(view.notify).toHaveBeenCalledWith('Message queued'))
    expect(log()).toHaveTextContent('Retry worked')
    expect(log()).toHaveTextContent('queued')
  })

  it('offers to save an unnamed number and shows the name once saved', async () => {
    const { user } = await open(BIKE_SHOP)
    expect(screen.getByText('Unnamed number')).toBeInTheDocument()
    expect(threadField()).toHaveAttribute('placeholder', 'Add a fictional message')
    await user.click(screen.getByRole('button', { name: 'Add (305) 555-0166 to contacts' }))
    const dialog = screen.getByRole('dialog', { name: 'Create contact' })
    expect(within(dialog).getByRole('textbox', { name: 'Contact phone number' })).toHaveValue('(305) 555-0166')
    await user.type(within(dialog).getByRole('textbox', { name: 'Contact name' }), 'Spoke & Wheel{Enter}')

    expect(await screen.findByRole('heading', { name: 'Spoke & Wheel' })).toBeInTheDocument()
    expect(screen.queryByText('Unnamed number')).not.toBeInTheDocument()
    expect(screen.queryByRole('button', { name: /to contacts$/ })).not.toBeInTheDocument()
    expect(row(/Spoke & Wheel/)).toBeInTheDocument()
  })
})
