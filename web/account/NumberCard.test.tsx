import { describe, expect, it, vi } from 'vitest'
import { screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { NumberSection } from './NumberSection'
import { fakeService, type Overrides } from '../core/testing/fakeService'
import { numberStatus } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'
import type { BurnResult, NumberStatus } from '../core/records'

type Numbers = NonNullable<Overrides['numbers']>

function showCard(mode: 'api' | 'preview', numbers: Numbers = {}, mine: NumberStatus = numberStatus()) {
  const service = fakeService(mode, { numbers })
  return renderScreen(<NumberSection />, { service, mine, path: '/settings' })
}

function setClipboard(clipboard: unknown) {
  Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true })
}

const burnedStatus = numberStatus({ number: null })

describe('NumberCard copy', () => {
  it.each([
    { name: 'writes the canonical number', clipboard: () => ({ writeText: vi.fn(async () => {}) }), notified: true },
    { name: 'still notifies without a clipboard', clipboard: () => undefined, notified: true },
    { name: 'stays quiet when the clipboard refuses', clipboard: () => ({ writeText: vi.fn(async () => Promise.reject(new Error('denied'))) }), notified: false },
  ])('$name', async ({ clipboard, notified }) => {
    const user = userEvent.setup()
    const board = clipboard()
    setClipboard(board)
    const view = showCard('api')
    await user.click(screen.getByRole('button', { name: 'Copy phone number' }))
    if (board) await waitFor(() => expect(board.writeText).toHaveBeenCalledWith('+13125550142'))
    if (notified) await waitFor(() => expect(view.notify).toHaveBeenCalledWith('Number copied'))
    else expect(view.notify).not.toHaveBeenCalled()
  })
})

describe('BurnDialog', () => {
  it.each([
    { mode: 'preview' as const, hours: '12', fact: 'Preview mode bypasses the real cooldown so the number picker remains testable.' },
    { mode: 'api' as const, hours: '0', fact: 'A new number can be started only after a cooldown of up to 0 hours.' },
    { mode: 'api' as const, hours: '', fact: 'A new number can be started only after a cooldown of up to 12 hours.' },
    { mode: 'api' as const, hours: undefined, fact: 'A new number can be started only after a cooldown of up to 12 hours.' },
  ])('quotes the cooldown by service mode ($mode, hours "$hours")', async ({ mode, hours, fact }) => {
    const user = userEvent.setup()
    const config: Record<string, string> = hours === undefined ? {} : { burn_cooldown_hours: hours }
    // Simulated telephony must not change the dialog: it follows the service mode.
    showCard(mode, {}, numberStatus({ config, telephony: { available: true, mode: 'x', simulated: true, message: '' } }))
    expect(screen.queryByRole('dialog')).toBeNull()
    await user.click(screen.getByRole('button', { name: 'Burn number' }))
    const dialog = screen.getByRole('dialog', { name: 'Burn (312) 555-0142?' })
    expect(dialog).toHaveTextContent(fact)
    expect(dialog).toHaveTextContent('This action cannot be undone.')
    await user.click(within(dialog).getByRole('button', { name: 'Keep number' }))
    expect(screen.queryByRole('dialog')).toBeNull()
  })

  it.each([
    { mode: 'preview' as const, answer: { released: true, preview_bypass: true }, title: 'Preview number burned', description: 'The real cooldown is bypassed here. Choose another fictional number anytime.' },
    { mode: 'preview' as const, answer: { released: true } as BurnResult, title: 'Preview number burned', description: 'The number is no longer active.' },
    { mode: 'api' as const, answer: { released: true, preview_bypass: false }, title: 'Number released', description: 'The number is no longer active.' },
  ])('burns, refreshes, then notifies "$title" / "$description"', async ({ mode, answer, title, description }) => {
    const user = userEvent.setup()
    const burn = vi.fn(async () => answer)
    const view = showCard(mode, { burn, mine: vi.fn(async () => burnedStatus) })
    await user.click(screen.getByRole('button', { name: 'Burn number' }))
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Burn number' }))

    await waitFor(() => expect(view.notify).toHaveBeenCalledWith(title, description))
    expect(view.refresh.mock.invocationCallOrder[0]).toBeLessThan(view.notify.mock.invocationCallOrder[0])
    expect(screen.queryByRole('dialog')).toBeNull()
    expect(screen.getByText('Choose a local number')).toBeInTheDocument()
  })

  it('locks the dialog while burning and keeps a failure until the next burn starts', async () => {
    const user = userEvent.setup()
    let fail: (error: Error) => void = () => {}
    const burn = vi.fn(() => new Promise<BurnResult>((_, reject) => (fail = reject)))
    const view = showCard('api', { burn })
    await user.click(screen.getByRole('button', { name: 'Burn number' }))
    let dialog = screen.getByRole('dialog')
    await user.click(within(dialog).getByRole('button', { name: 'Burn number' }))

    expect(within(dialog).getByRole('button', { name: 'Burning…' })).toBeDisabled()
    expect(within(dialog).getByRole('button', { name: 'Keep number' })).toBeDisabled()
    expect(within(dialog).getByRole('button', { name: 'Close burn confirmation' })).toBeDisabled()
    await user.keyboard('{Escape}')
    expect(screen.getByRole('dialog')).toBeInTheDocument()

    fail(new Error('Burn cooldown is active.'))
    expect(await within(dialog).findByRole('alert')).toHaveTextContent('Burn cooldown is active.')
    expect(view.refresh).not.toHaveBeenCalled()
    await user.click(within(dialog).getByRole('button', { name: 'Close burn confirmation' }))
    expect(screen.queryByRole('dialog')).toBeNull()

    await user.click(screen.getByRole('button', { name: 'Burn number' }))
    dialog = screen.getByRole('dialog')
    expect(within(dialog).getByRole('alert')).toHaveTextContent('Burn cooldown is active.')
    await user.click(within(dialog).getByRole('button', { name: 'Burn number' }))
    expect(within(dialog).queryByRole('alert')).toBeNull()
    expect(burn).toHaveBeenCalledTimes(2)
  })

  it('refreshes the number status from the refresh button', async () => {
    const user = userEvent.setup()
    const mine = vi.fn(async () => numberStatus({ cooldown: { allowed: false, cooldown_seconds: 120, preview_bypass: false } }))
    showCard('api', { mine })
    await user.click(screen.getByRole('button', { name: 'Refresh number status' }))
    expect(await screen.findByText('Number burn cooldown: 2 minutes remaining.')).toBeInTheDocument()
  })
})
