import { screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeService } from '../core/testing/fakeService'
import { numberStatus } from '../core/testing/fixtures'
import { previewService, renderMessages, stubScrollIntoView } from './messagesTesting'

beforeEach(() => {
  stubScrollIntoView()
})

const toggle = () => screen.getByRole('button', { name: 'Compose message' })
const panel = () => screen.queryByRole('form', { name: 'New message' })
const to = () => within(panel()!).getByRole('textbox', { name: 'To' })
const text = () => within(panel()!).getByRole('textbox', { name: 'Message' })
const sendButton = () => within(panel()!).getByRole('button')

describe('compose panel', () => {
  it('opens and closes from the toggle, keeping what was typed', async () => {
    const user = userEvent.setup()
    const { service } = previewService()
    await renderMessages(service)
    expect(panel()).not.toBeInTheDocument()
    await user.click(toggle())
    expect(toggle()).toHaveAttribute('aria-expanded', 'true')
    await user.type(to(), '3125550199')
    await user.click(toggle())
    expect(panel()).not.toBeInTheDocument()
    await user.click(toggle())
    expect(to()).toHaveValue('3125550199')
    expect(sessionStorage.getItem('orv_compose_to')).toBe('3125550199')
  })

  it.each([
    { recipient: '', body: 'Hi', enabled: false },
    { recipient: '3125550199', body: ' \n ', enabled: false },
    { recipient: '   ', body: 'Hi', enabled: true },
    { recipient: '3125550199', body: '  Hi ', enabled: true },
  ])('send is enabled=$enabled for recipient "$recipient" and text "$body"', async ({ recipient, body, enabled }) => {
    if (recipient) sessionStorage.setItem('orv_compose_to', recipient)
    sessionStorage.setItem('orv_compose_body', body)
    const { service } = previewService()
    await renderMessages(service)
    expect(sendButton()).toHaveTextContent('Add preview message')
    expect(sendButton()).toHaveProperty('disabled', !enabled)
  })

  it('adds a preview message, lands in its thread with the panel closed and the drafts gone', async () => {
    const user = userEvent.setup()
    const { service } = previewService()
    const view = await renderMessages(service)
    await user.click(toggle())
    await user.type(to(), '(312) 555-0199')
    await user.type(text(), 'Hello from the preview')
    await user.click(sendButton())

    await waitFor(() => expect(view.location()).toBe('/messages/%2B13125550199'))
    expect(panel()).not.toBeInTheDocument()
    expect(sessionStorage.getItem('orv_compose_to')).toBeNull()
    expect(sessionStorage.getItem('orv_compose_body')).toBeNull()
    expect(view.notify).toHaveBeenCalledWith('Preview message added', 'Nothing was sent to a carrier.')
    expect(await screen.findByRole('log')).toHaveTextContent('Hello from the preview')
    expect(within(screen.getByRole('region', { name: 'Conversation list' })).getAllByRole('button')[0]).toHaveTextContent('(312) 555-0199')
  })

  it('sends the canonical recipient and the text as typed, and says "Message queued" outside the preview', async () => {
    const user = userEvent.setup()
    const send = vi.fn(async () => ({}))
    const service = fakeService('api', {
      messages: { send, conversations: async () => ({ conversations: [] }), conversation: async () => ({ messages: [] }) },
      contacts: { list: async () => ({ contacts: [] }) },
    })
    sessionStorage.setItem('orv_compose_to', ' 1 (312) 555-0199 ')
    sessionStorage.setItem('orv_compose_body', '  leading and trailing  ')
    const view = await renderMessages(service, '/messages', numberStatus())
    expect(sendButton()).toHaveTextContent('Send message')
    await user.click(sendButton())
    await waitFor(() => expect(view.notify).toHaveBeenCalledWith('Message queued'))
    expect(send).toHaveBeenCalledWith('+13125550199', '  leading and trailing  ')
  })

  it.each([
    { case: 'a recipient of spaces', burn: false, recipient: '   ', refusal: 'Enter a valid US phone number.' },
    { case: 'no active number', burn: true, recipient: '3125550199', refusal: 'Choose a preview number before sending a message.' },
  ])('shows the refusal for $case and keeps everything typed', async ({ burn, recipient, refusal }) => {
    const user = userEvent.setup()
    const { service } = previewService()
    if (burn) await service.numbers.burn()
    sessionStorage.setItem('orv_compose_to', recipient)
    sessionStorage.setItem('orv_compose_body', 'Still here?')
    const view = await renderMessages(service)
    // A stored draft opens the panel, even while messaging is unavailable.
    expect(panel()).toBeInTheDocument()
    await user.click(sendButton())
    expect(await within(panel()!).findByRole('alert')).toHaveTextContent(refusal)
    expect(to()).toHaveValue(recipient)
    expect(text()).toHaveValue('Still here?')
    expect(sessionStorage.getItem('orv_compose_body')).toBe('Still here?')
    expect(view.location()).toBe('/messages')
  })
})
