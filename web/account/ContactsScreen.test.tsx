import { screen, within, fireEvent } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import type { Contact } from '../core/records'
import { ContactsScreen } from './ContactsScreen'
import { fakeService } from '../core/testing/fakeService'
import { contact, numberStatus } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'

const book = [
  contact(1, 'alice', '+13125550101'),
  contact(2, 'Bob Stone', '+13125550102'),
  contact(3, '  carol', '+13125550103'),
  contact(4, '9 Lives', '+13125550104'),
  contact(5, '   ', '+13125550105'),
]

function show(contacts: Contact[] | Error, mine = numberStatus()) {
  const list = vi.fn(async () => {
    if (contacts instanceof Error) throw contacts
    return { contacts }
  })
  const service = fakeService('api', { contacts: { list } })
  return renderScreen(<ContactsScreen />, { service, mine, path: '/contacts', routes: ['/contacts'] })
}

describe('Contacts screen', () => {
  it('lists the contacts in groups, digit groups first, with initials, display numbers and call buttons', async () => {
    const user = userEvent.setup()
    const view = show(book)
    const list = await screen.findByRole('region', { name: 'Contact list' })
    expect(within(list).getAllByRole('heading').map((h) => h.textContent)).toEqual(['9', 'A', 'B', 'C', '#'])

    const bob = within(list).getByRole('region', { name: 'B' })
    expect(bob).toHaveTextContent('BSBob Stone(312) 555-0102')
    expect(within(list).getByRole('region', { name: '#' })).toHaveTextContent('?')

    await user.click(screen.getByRole('button', { name: 'Call Bob Stone' }))
    expect(view.location()).toBe('/dialer/%2B13125550102')
  })

  it.each([
    { case: 'no active number', mine: { ...numberStatus(), number: null } },
    { case: 'telephony unavailable', mine: numberStatus({ telephony: { available: false, message: 'Carrier offline' } }) },
    { case: 'number status not loaded', mine: null },
  ])('disables every call button with $case but still adds contacts', async ({ mine }) => {
    const user = userEvent.setup()
    show(book, mine as never)
    await screen.findByRole('region', { name: 'Contact list' })
    for (const button of screen.getAllByRole('button', { name: /^Call / })) expect(button).toBeDisabled()
    await user.click(screen.getByRole('button', { name: 'Add contact' }))
    expect(await screen.findByRole('dialog', { name: 'Create contact' })).toBeInTheDocument()
  })

  it('shows a failed load without the list and keeps the add button', async () => {
    show(new Error('Contacts are resting'))
    expect(await screen.findByRole('alert')).toHaveTextContent('Contacts are resting')
    expect(screen.queryByRole('region', { name: 'Contact list' })).not.toBeInTheDocument()
    expect(screen.getByRole('button', { name: 'Add contact' })).toBeEnabled()
  })

  it('shows the empty state when there are no contacts', async () => {
    show([])
    expect(await screen.findByText('No contacts yet')).toBeInTheDocument()
    expect(screen.getByText('Add someone here or save a number from Messages.')).toBeInTheDocument()
  })

  it.each([
    { stored: '412', offset: 412 },
    { stored: 'halfway', offset: 0 },
    { stored: null, offset: 0 },
  ])('puts the list back at the stored offset $stored', async ({ stored, offset }) => {
    if (stored !== null) sessionStorage.setItem('orv_contacts_scroll_top', stored)
    show(book)
    const list = await screen.findByRole('region', { name: 'Contact list' })
    expect(list.scrollTop).toBe(offset)
  })

  it('remembers every scroll of the list', async () => {
    show(book)
    const list = await screen.findByRole('region', { name: 'Contact list' })
    list.scrollTop = 96
    fireEvent.scroll(list)
    expect(sessionStorage.getItem('orv_contacts_scroll_top')).toBe('96')
  })
})
