import { describe, expect, it, vi } from 'vitest'
import { act, screen, waitFor, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { onlineManager } from '@tanstack/react-query'
import type { AdminDashboard } from '../core/records'
import { fakeService, type Overrides } from '../core/testing/fakeService'
import { renderScreen } from '../core/testing/renderScreen'
import { OperatorConsole } from './OperatorConsole'

function dashboard(changes: Partial<AdminDashboard> = {}): AdminDashboard {
  return {
    config: [
      { key: 'ads_enabled', value: 'true' },
      { key: 'call_limit_minutes', value: '30' },
      { key: 'text_limit_enabled', value: 'True' },
    ],
    users: [
      { id: 1, username: 'ada', is_admin: true, created_at: '', current_number: '+13125550142', unrequited_texts: 2, call_minutes_today: 3, burns: 1 },
      { id: 2, username: 'sample_member', is_admin: false, created_at: '', current_number: null, unrequited_texts: 1, call_minutes_today: 7.4, burns: 2 },
    ],
    numbers: [
      {
        id: 5, phone_number: '+13125550142', provider: 'carrier', provider_number_id: 'n5', provider_status: 'ready', status: 'active',
        leased_at: '', released_at: null, username: 'ada', message_count: 12, call_count: 3,
      },
    ],
    stats: { total_users: 12, messages_today: 46 },
    codes: { invite_codes: [{ id: 1, code: 'INV-SAMPLEX01', used_by: null }, { id: 2, code: 'INV-DONE7315', used_by: 9002 }] },
    readiness: {
      provider: 'twilio',
      mode: 'preview',
      provisioning_available: false,
      simulated: true,
      message: 'No carrier resources are connected.',
      checks: { account_sid: 'ready', trust_hub: 'blocked', a2p_campaign: 'simulated', auth_token: 'missing', phone_number: 'pending_review' },
    },
    ...changes,
  }
}

type Admin = NonNullable<Overrides['admin']>

function showConsole(admin: Admin) {
  const service = fakeService('api', { admin })
  renderScreen(<OperatorConsole />, { service, path: '/admin' })
  return service
}

const row = (label: string) => screen.getByText(label).closest('label') as HTMLElement

describe('OperatorConsole', () => {
  it('shows readiness, counters, users, numbers and codes by their display rules', async () => {
    showConsole({ dashboard: vi.fn(async () => dashboard()) })
    const readiness = await screen.findByRole('region', { name: 'Telephony readiness' })
    expect(readiness).toHaveTextContent('No carrier resources are connected.')
    expect(within(readiness).getByText('preview')).toHaveClass('uppercase')
    const marks: [string, string, string][] = [
      ['Account Sid', 'Ready', 'ready'],
      ['Trust Hub', 'Blocked', 'waiting'],
      ['A2p Campaign', 'Simulated', 'waiting'],
      ['Auth Token', 'Missing', 'fault'],
      ['Phone Number', 'Pending Review', 'fault'],
    ]
    for (const [name, state, mark] of marks) {
      const cell = within(readiness).getByText(name).closest('li') as HTMLElement
      expect(cell).toHaveTextContent(`${name}${state}`)
      expect(cell.querySelector('[data-mark]')).toHaveAttribute('data-mark', mark)
    }

    expect(screen.getByRole('list', { name: 'Counters' })).toHaveTextContent('Total Users12Messages Today46')

    const users = within(screen.getByRole('region', { name: 'Users' })).getAllByRole('row')
    expect(users.map((user) => user.textContent)).toEqual([
      'UserNumberTextsMinutesBurns',
      'ada+1312555014223.01',
      'sample_member—17.42',
    ])

    const numbers = screen.getByRole('region', { name: 'Active numbers' })
    expect(numbers).toHaveTextContent('1 active')
    expect(numbers).toHaveTextContent('+13125550142ada12 messages3 calls')

    const codes = screen.getByRole('region', { name: 'Access codes' })
    expect(codes).toHaveTextContent('INV-SAMPLEX01 unused')
    expect(codes).toHaveTextContent('INV-DONE7315 used')
  })

  it('lists only the first 30 codes and says so when there are no numbers', async () => {
    const codes = Array.from({ length: 35 }, (_, i) => ({ id: i + 1, code: `INV-${String(i + 1).padStart(3, '0')}`, used_by: null }))
    showConsole({ dashboard: vi.fn(async () => dashboard({ numbers: [], codes: { invite_codes: codes } })) })
    await screen.findByText('INV-001')
    const card = screen.getByRole('region', { name: 'Access codes' })
    const listed = within(card).getAllByRole('listitem')
    expect(listed).toHaveLength(30)
    expect(listed[29]).toHaveTextContent('INV-030')
    const numbers = screen.getByRole('region', { name: 'Active numbers' })
    expect(numbers).toHaveTextContent('0 active')
    expect(numbers).toHaveTextContent('No active numbers.')
  })

  it('sends switches as booleans and text fields as strings on blur, then loads again', async () => {
    const user = userEvent.setup()
    const load = vi.fn(async () => dashboard())
    const updateConfig = vi.fn(async () => ({ ok: true }))
    showConsole({ dashboard: load, updateConfig })
    await screen.findByText('Ads Enabled')

    expect(within(row('Text Limit Enabled')).getByRole('textbox')).toHaveValue('True')
    const ads = within(row('Ads Enabled')).getByRole('checkbox')
    expect(ads).toBeChecked()
    await user.click(screen.getByText('Ads Enabled'))
    expect(updateConfig).toHaveBeenLastCalledWith('ads_enabled', false)
    await waitFor(() => expect(load).toHaveBeenCalledTimes(2))

    const minutes = within(row('Call Limit Minutes')).getByRole('textbox')
    await user.clear(minutes)
    await user.type(minutes, '45')
    expect(updateConfig).toHaveBeenCalledTimes(1)
    await user.tab()
    expect(updateConfig).toHaveBeenLastCalledWith('call_limit_minutes', '45')
    await waitFor(() => expect(load).toHaveBeenCalledTimes(3))

    await user.click(within(row('Call Limit Minutes')).getByRole('textbox'))
    await user.tab()
    expect(updateConfig).toHaveBeenLastCalledWith('call_limit_minutes', '30')
  })

  it('keeps a text field a text field when "true" or "false" is typed into it, and sends the text', async () => {
    const user = userEvent.setup()
    const updateConfig = vi.fn(async () => ({ ok: true }))
    showConsole({ dashboard: vi.fn(async () => dashboard()), updateConfig })
    for (const typed of ['true', 'false']) {
      const field = within(await waitFor(() => row('Call Limit Minutes'))).getByRole('textbox')
      await user.clear(field)
      await user.type(field, typed)
      expect(within(row('Call Limit Minutes')).getByRole('textbox')).toBe(field)
      expect(within(row('Call Limit Minutes')).queryByRole('checkbox')).toBeNull()
      await user.tab()
      expect(updateConfig).toHaveBeenLastCalledWith('call_limit_minutes', typed)
    }
  })

  it('keeps the rows in place across a load: the focus stays, and so do keystrokes typed into the next field', async () => {
    const user = userEvent.setup()
    let finishReload: (answer: AdminDashboard) => void = () => {}
    const load = vi
      .fn()
      .mockResolvedValue(dashboard())
      .mockResolvedValueOnce(dashboard())
      .mockReturnValueOnce(new Promise<AdminDashboard>((resolve) => (finishReload = resolve)))
    const updateConfig = vi.fn(async () => ({ ok: true }))
    showConsole({ dashboard: load, updateConfig })
    const minutes = within(await waitFor(() => row('Call Limit Minutes'))).getByRole('textbox')
    const second = within(row('Text Limit Enabled')).getByRole('textbox')
    await user.clear(minutes)
    await user.type(minutes, '45')
    // Leaving the first field sends it and starts a load; the member types on meanwhile.
    await user.click(second)
    expect(updateConfig).toHaveBeenLastCalledWith('call_limit_minutes', '45')
    await waitFor(() => expect(load).toHaveBeenCalledTimes(2))
    await user.type(second, ' now')

    const reloaded = dashboard({
      config: [
        { key: 'ads_enabled', value: 'false' },
        { key: 'call_limit_minutes', value: '45.0' },
        { key: 'text_limit_enabled', value: 'True' },
      ],
    })
    await act(async () => finishReload(reloaded))
    // The load's values stand in the same fields, but the one being typed into keeps its text.
    await waitFor(() => expect(minutes).toHaveValue('45.0'))
    expect(within(row('Ads Enabled')).getByRole('checkbox')).not.toBeChecked()
    expect(within(row('Call Limit Minutes')).getByRole('textbox')).toBe(minutes)
    expect(second).toHaveFocus()
    expect(second).toHaveValue('True now')
    await user.tab()
    expect(updateConfig).toHaveBeenLastCalledWith('text_limit_enabled', 'True now')
  })

  it('keeps typed text and does not reload after a refused change', async () => {
    const user = userEvent.setup()
    const load = vi.fn(async () => dashboard())
    const updateConfig = vi.fn(async () => Promise.reject(new Error('Forbidden')))
    showConsole({ dashboard: load, updateConfig })
    const field = within(await waitFor(() => row('Call Limit Minutes'))).getByRole('textbox')
    await user.clear(field)
    await user.type(field, '99')
    await user.tab()
    await waitFor(() => expect(updateConfig).toHaveBeenCalledWith('call_limit_minutes', '99'))
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(load).toHaveBeenCalledTimes(1)
    expect(field).toHaveValue('99')
    expect(screen.queryByRole('alert')).toBeNull()
  })

  it('shows a failed load in the red box over the earlier data, and clears it on the next load', async () => {
    const user = userEvent.setup()
    const load = vi
      .fn()
      .mockResolvedValueOnce(dashboard())
      .mockRejectedValueOnce(new Error('Admin access required'))
      .mockResolvedValueOnce(dashboard({ codes: { invite_codes: [{ id: 9, code: 'INV-NEW09', used_by: null }] } }))
    const generateCodes = vi.fn(async () => ({ ok: true }))
    showConsole({ dashboard: load, generateCodes })
    await screen.findByText('INV-SAMPLEX01')

    await user.click(screen.getByRole('button', { name: 'Invite codes' }))
    expect(generateCodes).toHaveBeenCalledWith('invite')
    expect(await screen.findByRole('alert')).toHaveTextContent('Admin access required')
    expect(screen.getByText('INV-SAMPLEX01')).toBeInTheDocument()
    expect(screen.getByRole('region', { name: 'Telephony readiness' })).toBeInTheDocument()

    await user.click(screen.getByRole('button', { name: 'Invite codes' }))
    expect(await screen.findByText('INV-NEW09')).toBeInTheDocument()
    expect(screen.queryByRole('alert')).toBeNull()
  })

  it('loads again after codes generated while the first load was still running', async () => {
    const user = userEvent.setup()
    let finishFirst: (answer: AdminDashboard) => void = () => {}
    const load = vi
      .fn()
      .mockReturnValueOnce(new Promise<AdminDashboard>((resolve) => (finishFirst = resolve)))
      .mockResolvedValueOnce(dashboard({ codes: { invite_codes: [{ id: 9, code: 'INV-NEW09', used_by: null }] } }))
    const generateCodes = vi.fn(async () => ({ ok: true }))
    showConsole({ dashboard: load, generateCodes })

    await user.click(screen.getByRole('button', { name: 'Invite codes' }))
    await waitFor(() => expect(generateCodes).toHaveBeenCalledOnce())
    finishFirst(dashboard())
    expect(await screen.findByText('INV-NEW09')).toBeInTheDocument()
    expect(load).toHaveBeenCalledTimes(2)
  })

  it('does not load again by itself when the network comes back', async () => {
    const load = vi.fn(async () => dashboard())
    showConsole({ dashboard: load })
    await screen.findByText('INV-SAMPLEX01')
    // Long past the cache's freshness, so only the console's own options can keep it from reloading.
    const later = Date.now() + 60_000
    const clock = vi.spyOn(Date, 'now').mockReturnValue(later)
    try {
      onlineManager.setOnline(false)
      onlineManager.setOnline(true)
      await new Promise((resolve) => setTimeout(resolve, 0))
      expect(load).toHaveBeenCalledOnce()
    } finally {
      clock.mockRestore()
    }
  })

  it('shows only the header and the box when the first load fails', async () => {
    showConsole({ dashboard: vi.fn(async () => Promise.reject(new Error('Request failed'))) })
    expect(await screen.findByRole('alert')).toHaveTextContent('Request failed')
    expect(screen.getByRole('heading', { name: 'Admin' })).toBeInTheDocument()
    expect(screen.queryByRole('region', { name: 'Telephony readiness' })).toBeNull()
    expect(screen.queryByRole('list', { name: 'Counters' })).toBeNull()
  })
})
