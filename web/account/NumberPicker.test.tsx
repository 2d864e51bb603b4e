import { describe, expect, it, vi } from 'vitest'
import { screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { NumberSection } from './NumberSection'
import { fakeService, type Overrides } from '../core/testing/fakeService'
import { numberStatus } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'
import type { AvailableNumber } from '../core/records'

const result = (phone_number: string, locality = 'Chicago', region = 'IL'): AvailableNumber => ({
  phone_number,
  locality,
  region,
  features: ['sms', 'voice'],
})

function showPicker(numbers: NonNullable<Overrides['numbers']>, simulated = false) {
  const service = fakeService('api', { numbers })
  const mine = numberStatus({ number: null, telephony: { available: true, mode: 'live', simulated, message: '' } })
  return { service, ...renderScreen(<NumberSection />, { service, mine, path: '/settings' }) }
}

describe('NumberPicker', () => {
  it('keeps only three digits in the area code and searches only from the button', async () => {
    const user = userEvent.setup()
    const search = vi.fn(async () => ({ numbers: [result('+13125550101'), result('+13125550117', '', 'IL')] }))
    showPicker({ search })
    const field = screen.getByRole('textbox', { name: 'Area code' })
    const button = screen.getByRole('button', { name: 'Search' })

    await user.type(field, '31')
    expect(button).toBeDisabled()
    await user.type(field, 'a2')
    expect(field).toHaveValue('312')
    await user.type(field, '9')
    expect(field).toHaveValue('312')

    await user.type(field, '{Enter}')
    expect(search).not.toHaveBeenCalled()

    await user.click(button)
    expect(search).toHaveBeenCalledWith('312')
    expect(await screen.findByRole('button', { name: /\(312\) 555-0101/ })).toHaveTextContent('Chicago, IL')
    expect(screen.getByRole('button', { name: /\(312\) 555-0117/ })).toHaveTextContent(/IL$/)
  })

  it.each([
    ['(312)', '312'],
    ['312-555-0100', '312'],
    [' 7 7 3', '773'],
    ['area 415', '415'],
  ])('keeps the digits of a pasted %s: %s', async (pasted, kept) => {
    const user = userEvent.setup()
    showPicker({})
    const field = screen.getByRole('textbox', { name: 'Area code' })
    await user.click(field)
    await user.paste(pasted)
    expect(field).toHaveValue(kept)
    expect(screen.getByRole('button', { name: 'Search' })).toBeEnabled()
  })

  it('keeps earlier results pressable under the error of a failed search', async () => {
    const user = userEvent.setup()
    const search = vi
      .fn()
      .mockResolvedValueOnce({ numbers: [result('+13125550101')] })
      .mockRejectedValueOnce(new Error('Area code 999 is not served.'))
    const order = vi.fn(async () => ({}))
    showPicker({ search, order, mine: vi.fn(async () => numberStatus()) })
    await user.type(screen.getByRole('textbox', { name: 'Area code' }), '312')
    await user.click(screen.getByRole('button', { name: 'Search' }))
    await screen.findByRole('button', { name: /555-0101/ })
    await user.click(screen.getByRole('button', { name: 'Search' }))

    const alert = await screen.findByRole('alert')
    expect(alert).toHaveTextContent('Area code 999 is not served.')
    const earlier = screen.getByRole('button', { name: /555-0101/ })
    expect(alert.compareDocumentPosition(earlier) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy()
    await user.click(earlier)
    expect(order).toHaveBeenCalledWith('+13125550101')
  })

  it.each([
    { simulated: true, title: 'Fictional number selected', description: 'Preview mode did not contact a carrier.' },
    { simulated: false, title: 'Number selected', description: undefined },
  ])('orders, refreshes, then notifies (simulated inventory: $simulated)', async ({ simulated, title, description }) => {
    const user = userEvent.setup()
    const order = vi.fn(async () => ({}))
    const mine = vi.fn(async () => numberStatus())
    const view = showPicker({ search: vi.fn(async () => ({ numbers: [result('+13125550101')] })), order, mine }, simulated)
    expect(screen.getByText(simulated ? 'Preview inventory' : 'Available inventory')).toBeInTheDocument()
    await user.type(screen.getByRole('textbox', { name: 'Area code' }), '312')
    await user.click(screen.getByRole('button', { name: 'Search' }))
    await user.click(await screen.findByRole('button', { name: /555-0101/ }))

    await waitFor(() => expect(view.notify).toHaveBeenCalled())
    const args = description ? [title, description] : [title]
    expect(view.notify).toHaveBeenCalledWith(...args)
    expect(view.refresh.mock.invocationCallOrder[0]).toBeLessThan(view.notify.mock.invocationCallOrder[0])
    expect(screen.getByText('Your line is ready.')).toBeInTheDocument()
  })

  it('shows a refused order in its box, keeps the results and disables them while busy', async () => {
    const user = userEvent.setup()
    let refuse: (error: Error) => void = () => {}
    const order = vi.fn(() => new Promise((_, reject) => (refuse = reject)))
    const view = showPicker({ search: vi.fn(async () => ({ numbers: [result('+13125550101'), result('+13125550117')] })), order })
    await user.type(screen.getByRole('textbox', { name: 'Area code' }), '312')
    await user.click(screen.getByRole('button', { name: 'Search' }))
    await user.click(await screen.findByRole('button', { name: /555-0101/ }))

    expect(screen.getByRole('button', { name: /555-0117/ })).toHaveAttribute('aria-disabled', 'true')
    expect(screen.getByRole('button', { name: 'Search' })).toHaveAttribute('aria-disabled', 'true')
    await user.click(screen.getByRole('button', { name: /555-0117/ }))
    await user.click(screen.getByRole('button', { name: 'Search' }))
    expect(order).toHaveBeenCalledTimes(1)
    refuse(new Error('Burn the active preview number before choosing another.'))
    expect(await screen.findByRole('alert')).toHaveTextContent('Burn the active preview number before choosing another.')
    expect(screen.getByRole('button', { name: /555-0117/ })).not.toHaveAttribute('aria-disabled')
    expect(view.refresh).not.toHaveBeenCalled()
    expect(view.notify).not.toHaveBeenCalled()
  })

  it('keeps the keyboard on the pressed button while the search and the order run', async () => {
    const user = userEvent.setup()
    let answer: (value: { numbers: AvailableNumber[] }) => void = () => {}
    const search = vi.fn(() => new Promise<{ numbers: AvailableNumber[] }>((resolve) => (answer = resolve)))
    let refuse: (error: Error) => void = () => {}
    const order = vi.fn(() => new Promise((_, reject) => (refuse = reject)))
    showPicker({ search, order })
    await user.type(screen.getByRole('textbox', { name: 'Area code' }), '312')
    await user.tab()
    await user.keyboard('{Enter}')
    const button = screen.getByRole('button', { name: 'Search' })
    expect(button).toHaveFocus()
    await user.keyboard('{Enter}')
    expect(search).toHaveBeenCalledTimes(1)
    answer({ numbers: [result('+13125550101')] })

    const found = await screen.findByRole('button', { name: /555-0101/ })
    expect(button).toHaveFocus()
    await user.tab()
    expect(found).toHaveFocus()
    await user.keyboard('{Enter}')
    expect(found).toHaveFocus()
    expect(found).toHaveAttribute('aria-disabled', 'true')
    refuse(new Error('Burn the active preview number before choosing another.'))
    await screen.findByRole('alert')
    expect(found).toHaveFocus()
  })
})
