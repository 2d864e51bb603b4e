import { useState } from 'react'
import { act, screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import type { Contact } from '../core/records'
import { queryKeys } from '../core/queryKeys'
import { AddContactSheet } from './AddContactSheet'
import { fakeService } from '../core/testing/fakeService'
import { contact } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'

function Host({ initialPhoneNumber }: { initialPhoneNumber?: string }) {
  const [open, setOpen] = useState(false)
  return (
    <>
      <button onClick={() => setOpen(true)}>Open sheet</button>
      <output data-testid="open">{String(open)}</output>
      <AddContactSheet open={open} onOpenChange={setOpen} initialPhoneNumber={initialPhoneNumber} />
    </>
  )
}

function setup(create: (input: { name: string; phone_number: string }) => Promise<{ contact: Contact }>, initialPhoneNumber?: string) {
  const list = vi.fn(async () => ({ contacts: [] as Contact[] }))
  const service = fakeService('preview', { contacts: { list, create: vi.fn(create) } })
  const view = renderScreen(<Host initialPhoneNumber={initialPhoneNumber} />, { service, path: '/contacts', routes: ['/contacts'] })
  // Cached lists that a save must mark stale.
  view.queryClient.setQueryData(queryKeys.contacts(), [])
  view.queryClient.setQueryData(queryKeys.conversations(1), [])
  return { ...view, user: userEvent.setup(), create: service.contacts.create }
}

const nameField = () => screen.getByRole('textbox', { name: 'Contact name' })
const numberField = () => screen.getByRole('textbox', { name: 'Contact phone number' })
const saveButton = () => screen.getByRole('button', { name: /Save contact|Saving…/ })

describe('add-contact sheet', () => {
  it('opens with the number in display form and an empty, focused name, and starts afresh on every opening', async () => {
    const { user } = setup(async () => ({ contact: contact(1, 'x', '+1') }), '+13125550142')
    await user.click(screen.getByText('Open sheet'))
    expect(numberField()).toHaveValue('(312) 555-0142')
    expect(nameField()).toHaveValue('')
    expect(nameField()).toHaveFocus()

    await user.type(nameField(), 'Orla')
    await user.click(screen.getByRole('button', { name: 'Close create contact' }))
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument()
    await user.click(screen.getByText('Open sheet'))
    expect(nameField()).toHaveValue('')
  })

  it('enables saving only when both fields hold more than white space', async () => {
    const { user } = setup(async () => ({ contact: contact(1, 'x', '+1') }))
    await user.click(screen.getByText('Open sheet'))
    expect(numberField()).toHaveValue('')
    await user.type(nameField(), '   ')
    await user.type(numberField(), '3125550142')
    expect(saveButton()).toBeDisabled()
    await user.type(nameField(), 'Ida')
    expect(saveButton()).toBeEnabled()
  })

  it('saves what was typed on Enter, refreshes contacts and conversations, notifies and closes', async () => {
    const { user, create, notify, queryClient } = setup(async () => ({ contact: contact(46, 'Orla Brenn', '+13125550199') }))
    await user.click(screen.getByText('Open sheet'))
    await user.type(nameField(), ' Orla Brenn ')
    await user.type(numberField(), '(312) 555-0199{Enter}')

    await waitFor(() => expect(screen.getByTestId('open')).toHaveTextContent('false'))
    expect(create).toHaveBeenCalledWith({ name: ' Orla Brenn ', phone_number: '(312) 555-0199' })
    expect(notify).toHaveBeenCalledWith('Contact saved', 'Orla Brenn is now in Contacts.')
    expect(queryClient.getQueryState(queryKeys.contacts())?.isInvalidated).toBe(true)
    expect(queryClient.getQueryState(queryKeys.conversations(1))?.isInvalidated).toBe(true)
  })

  it('keeps the sheet and what was typed when the service refuses', async () => {
    const { user, notify } = setup(async () => {
      throw new Error('That phone number is already saved to a contact.')
    })
    await user.click(screen.getByText('Open sheet'))
    await user.type(nameField(), 'Rowan')
    await user.type(numberField(), '(312) 555-0119')
    await user.click(saveButton())

    expect(await screen.findByRole('alert')).toHaveTextContent('That phone number is already saved to a contact.')
    expect(nameField()).toHaveValue('Rowan')
    expect(numberField()).toHaveValue('(312) 555-0119')
    expect(saveButton()).toHaveTextContent('Save contact')
    expect(notify).not.toHaveBeenCalled()
  })

  it('cannot be closed while saving', async () => {
    let finish: (value: { contact: Contact }) => void = () => {}
    const { user } = setup(() => new Promise((resolve) => (finish = resolve)))
    await user.click(screen.getByText('Open sheet'))
    await user.type(nameField(), 'Ida')
    await user.type(numberField(), '3125550142')
    await user.click(saveButton())

    expect(saveButton()).toHaveTextContent('Saving…')
    expect(saveButton()).toBeDisabled()
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled()
    expect(screen.getByRole('button', { name: 'Close create contact' })).toBeDisabled()
    await user.keyboard('{Escape}')
    expect(screen.getByRole('dialog')).toBeInTheDocument()

    await act(async () => finish({ contact: contact(46, 'Ida', '+13125550142') }))
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument())
  })
})
