import { fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { HostBridge } from '../core/host/core'
import { LinksSettingsCard } from './LinksSettingsCard'

const SWITCH = { name: 'Open Orvane when you sign in' }

describe('"Open Orvane when you sign in" inside the desktop app', () => {
  let held: boolean
  let refuseSet: string | null
  let refuseGet: string | null
  let calls: [string, Record<string, unknown>][]

  beforeEach(() => {
    held = false
    refuseSet = null
    refuseGet = null
    calls = []
    const bridge: HostBridge = {
      invoke: (command, args) => {
        calls.push([command, args])
        if (command === 'autostart_get') return refuseGet ? Promise.reject(refuseGet) : Promise.resolve({ enabled: held })
        if (command === 'autostart_set') {
          if (refuseSet) return Promise.reject(refuseSet)
          held = args.enabled as boolean
          return Promise.resolve(null)
        }
        return Promise.reject('unknown command')
      },
      callback: () => 0,
      dropCallback: () => undefined,
    }
    ;(window as unknown as Record<string, unknown>).__ORVANE_IPC__ = bridge
  })
  afterEach(() => {
    delete (window as unknown as Record<string, unknown>).__ORVANE_IPC__
  })

  it('shows what the app holds and changes it there', async () => {
    held = true
    render(<LinksSettingsCard className="" />)
    const toggle = screen.getByRole('switch', SWITCH)
    await waitFor(() => expect(toggle).toBeChecked())
    expect(toggle).toBeEnabled()
    fireEvent.click(toggle)
    await waitFor(() => expect(held).toBe(false))
    await waitFor(() => expect(toggle).toBeEnabled())
    expect(toggle).not.toBeChecked()
    expect(calls).toContainEqual(['autostart_set', { enabled: false }])
    expect(screen.queryByRole('button', { name: 'Open phone links with Orvane' })).toBeNull()
  })

  it('is off by default', async () => {
    render(<LinksSettingsCard className="" />)
    await waitFor(() => expect(screen.getByRole('switch', SWITCH)).toBeEnabled())
    expect(screen.getByRole('switch', SWITCH)).not.toBeChecked()
  })

  it('puts itself back and says why when the app refuses', async () => {
    refuseSet = 'access denied'
    render(<LinksSettingsCard className="" />)
    const toggle = screen.getByRole('switch', SWITCH)
    await waitFor(() => expect(toggle).toBeEnabled())
    fireEvent.click(toggle)
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not turn on opening at sign-in: access denied')
    expect(toggle).not.toBeChecked()
    expect(held).toBe(false)
  })

  it('says so when the app cannot tell', async () => {
    refuseGet = 'main window unavailable'
    render(<LinksSettingsCard className="" />)
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not read the start-up setting: main window unavailable')
    expect(screen.getByRole('switch', SWITCH)).not.toBeChecked()
  })
})

describe('"Open phone links with Orvane" in a browser', () => {
  const navigatorRecord = navigator as unknown as Record<string, unknown>
  afterEach(() => {
    delete navigatorRecord.registerProtocolHandler
  })

  it('registers the link route for tel and sms links', () => {
    const register = vi.fn()
    navigatorRecord.registerProtocolHandler = register
    render(<LinksSettingsCard className="" />)
    expect(screen.queryByRole('switch', SWITCH)).toBeNull()
    fireEvent.click(screen.getByRole('button', { name: 'Open phone links with Orvane' }))
    const target = `${window.location.origin}/link?uri=%s`
    expect(register.mock.calls).toEqual([
      ['tel', target],
      ['sms', target],
    ])
    expect(screen.getByRole('status')).toHaveTextContent('Your browser may ask you to confirm.')
  })

  it('shows the browser’s refusal', () => {
    navigatorRecord.registerProtocolHandler = () => {
      throw new DOMException('The scheme is not allowed', 'SecurityError')
    }
    render(<LinksSettingsCard className="" />)
    fireEvent.click(screen.getByRole('button', { name: 'Open phone links with Orvane' }))
    expect(screen.getByRole('alert')).toHaveTextContent('The browser refused: The scheme is not allowed')
  })

  it('is replaced by a note where the browser cannot do it', () => {
    render(<LinksSettingsCard className="" />)
    expect(screen.queryByRole('button', { name: 'Open phone links with Orvane' })).toBeNull()
    expect(screen.getByText(/This browser cannot hand phone links to a web app/)).toBeVisible()
  })
})
