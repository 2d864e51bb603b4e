import { describe, expect, it } from 'vitest'
import { screen } from '@testing-library/react'
import { NumberSection } from './NumberSection'
import { fakeService } from '../core/testing/fakeService'
import { activeNumber, numberStatus } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'
import type { NumberStatus } from '../core/records'

const noNumber = (telephony: Partial<NumberStatus['telephony']>, changes: Partial<NumberStatus> = {}) =>
  numberStatus({ number: null, telephony: { available: true, mode: 'live', simulated: false, message: '', ...telephony }, ...changes })

function show(mine: NumberStatus | null) {
  return renderScreen(<NumberSection />, { service: fakeService('api'), mine, path: '/settings' })
}

describe('NumberSection', () => {
  it('shows exactly one of its four states, chosen from the number status', () => {
    const markers = {
      loading: () => screen.queryByLabelText('Loading number'),
      active: () => screen.queryByText('Current number'),
      picker: () => screen.queryByText('Choose a local number'),
      pending: () => screen.queryByText('Your invite is active.'),
    }
    const cases: { mine: NumberStatus | null; state: keyof typeof markers; heading: string | null }[] = [
      { mine: null, state: 'loading', heading: null },
      { mine: numberStatus(), state: 'active', heading: 'Your line is ready.' },
      { mine: noNumber({ available: true }), state: 'picker', heading: 'Start with a number.' },
      { mine: noNumber({ available: false }), state: 'pending', heading: 'Start with a number.' },
    ]
    for (const { mine, state, heading } of cases) {
      const view = show(mine)
      for (const [name, find] of Object.entries(markers)) expect(find() !== null, `${state}: ${name}`).toBe(name === state)
      if (heading) expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent(heading)
      else expect(screen.queryByText('Number management')).toBeNull()
      expect(document.getElementById('number')).not.toBeNull()
      view.unmount()
    }
  })

  it('shows usage, cooldown and the sponsored space by their display rules', () => {
    const cases: { changes: Partial<NumberStatus>; texts: string; minutes: string; cooldown: string | null; sponsored: boolean }[] = [
      { changes: {}, texts: '3', minutes: '16.9', cooldown: null, sponsored: false },
      {
        changes: {
          text_usage: { allowed: true, used: 0, limit: 0, remaining: null },
          call_usage: { allowed: false, minutes_used: 30, minutes_limit: 30, minutes_remaining: 0 },
          cooldown: { allowed: false, cooldown_seconds: 61, preview_bypass: false },
          config: { ads_enabled: 'true' },
        },
        texts: '∞',
        minutes: '0.0',
        cooldown: 'Number burn cooldown: 2 minutes remaining.',
        sponsored: true,
      },
      {
        changes: {
          call_usage: { allowed: true, minutes_used: 0, minutes_limit: 0, minutes_remaining: null },
          cooldown: { allowed: false, cooldown_seconds: 90, preview_bypass: false },
          config: { ads_enabled: 'True' },
        },
        texts: '3',
        minutes: '∞',
        cooldown: 'Number burn cooldown: 2 minutes remaining.',
        sponsored: false,
      },
      {
        changes: { cooldown: { allowed: true, preview_bypass: false } as NumberStatus['cooldown'] },
        texts: '3',
        minutes: '16.9',
        cooldown: null,
        sponsored: false,
      },
    ]
    for (const { changes, texts, minutes, cooldown, sponsored } of cases) {
      const view = show(numberStatus(changes))
      expect(screen.getByText('New conversations').parentElement).toHaveTextContent(`New conversations${texts}remaining this window`)
      expect(screen.getByText('Call minutes').parentElement).toHaveTextContent(`Call minutes${minutes}remaining today`)
      if (cooldown) expect(screen.getByText(cooldown)).toBeInTheDocument()
      else expect(screen.queryByText(/Number burn cooldown/)).toBeNull()
      expect(screen.queryByText('Sponsored space') !== null).toBe(sponsored)
      view.unmount()
    }
  })

  it('shows the number in display form and no cooldown line without an active number', () => {
    show(numberStatus())
    expect(screen.getByText('(312) 555-0142')).toBeInTheDocument()
    show(noNumber({ available: true }, { cooldown: { allowed: false, cooldown_seconds: 600, preview_bypass: false } }))
    expect(screen.queryByText(/Number burn cooldown/)).toBeNull()
  })

  it('offers no burn for an operator-assigned number', () => {
    show(numberStatus({ number: { ...activeNumber, operator_managed: true } }))
    expect(screen.getByText('Operator-assigned alpha line')).toBeInTheDocument()
    expect(screen.queryByRole('button', { name: 'Burn number' })).toBeNull()
    expect(screen.queryByRole('dialog')).toBeNull()
  })

  it('explains a pending number with the service message, or a default, and the operation state', () => {
    const view = show(noNumber({ available: false, message: 'Carrier review underway.' }, { number_operation: { status: 'release_failed' } }))
    expect(screen.getByText('Carrier review underway.')).toBeInTheDocument()
    expect(screen.getByText('release_failed').parentElement).toHaveTextContent(
      'A previous number operation needs attention. Its state is release_failed.',
    )
    view.unmount()
    show(noNumber({ available: false, message: '' }))
    expect(
      screen.getByText('Phone number provisioning is temporarily unavailable while account verification is completed.'),
    ).toBeInTheDocument()
    expect(screen.queryByText(/previous number operation/)).toBeNull()
  })
})
