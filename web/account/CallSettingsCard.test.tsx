import { fireEvent, render, screen } from '@testing-library/react'
import { beforeEach, describe, expect, it } from 'vitest'
import { RING_SETTING_KEY, ringEnabled } from '../core/ringSetting'
import { CallSettingsCard } from './CallSettingsCard'

describe('"Ring for incoming calls"', () => {
  beforeEach(() => localStorage.clear())

  it('is on by default, and switching it is kept in local storage', () => {
    const { unmount } = render(<CallSettingsCard className="" />)
    const ring = screen.getByRole('switch', { name: 'Ring for incoming calls' })
    expect(ring).toBeChecked()
    fireEvent.click(ring)
    expect(ring).not.toBeChecked()
    expect(localStorage.getItem(RING_SETTING_KEY)).toBe('off')
    unmount()
    render(<CallSettingsCard className="" />)
    expect(screen.getByRole('switch', { name: 'Ring for incoming calls' })).not.toBeChecked()
    fireEvent.click(screen.getByRole('switch', { name: 'Ring for incoming calls' }))
    expect(ringEnabled()).toBe(true)
    expect(localStorage.getItem(RING_SETTING_KEY)).toBeNull()
  })
})
