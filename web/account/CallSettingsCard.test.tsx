import { fireEvent, render, screen } from '@testing-library/react'
import { beforeEach, describe, expect, it } from 'vitest'
import { messageNotifications, messagePreviews } from '../core/browserSwitch'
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

describe('notification switches', () => {
  beforeEach(() => localStorage.clear())

  it.each([
    ['Message notifications', 'orv_message_notifications_v1', messageNotifications],
    ['Show message text in notifications', 'orv_message_previews_v1', messagePreviews],
  ])('"%s" is on by default and its choice is kept under %s', (name, key, setting) => {
    const { unmount } = render(<CallSettingsCard className="" />)
    expect(screen.getByRole('region', { name: 'Notifications and sounds' })).toBeInTheDocument()
    const toggle = screen.getByRole('switch', { name })
    expect(toggle).toBeChecked()
    fireEvent.click(toggle)
    expect(setting.get()).toBe(false)
    expect(localStorage.getItem(key)).toBe('off')
    unmount()
    render(<CallSettingsCard className="" />)
    expect(screen.getByRole('switch', { name })).not.toBeChecked()
    // The other switches keep their own values.
    expect(screen.getAllByRole('switch').filter((s) => (s as HTMLInputElement).checked)).toHaveLength(2)
    fireEvent.click(screen.getByRole('switch', { name }))
    expect(localStorage.getItem(key)).toBeNull()
  })
})
