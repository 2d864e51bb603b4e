import { act, screen, waitFor, within } from '@testing-library/react'
import { afterEach, describe, expect, it } from 'vitest'
import { Route, Routes } from 'react-router'
import type { Conversation, Voicemail } from '../core/records'
import { SessionContext } from '../core/shell/context'
import { Frame } from './Frame'
import { fakeService } from '../core/testing/fakeService'
import { numberStatus, signedInSession } from '../core/testing/fixtures'
import { renderScreen } from '../core/testing/renderScreen'

const session = signedInSession
const withNumber = numberStatus({ number: { id: 4, phone_number: '+13125550100' } })
const conversation = (remote: string, unread_count: number): Conversation => ({ remote_number: remote, body: 'hello', timestamp: '2026-01-01T00:00:00Z', direction: 'inbound', unread_count })
const voicemail = (id: number, read: boolean): Voicemail => ({ id, remote_number: '+13125550142', received_at: '2026-01-01T00:00:00Z', duration_seconds: 4, read_at: read ? '2026-01-01T00:01:00Z' : null })

function openFrame(data: { conversations: Conversation[]; voicemails: Voicemail[] }) {
  const service = fakeService('api', {
    contacts: { list: async () => ({ contacts: [] }) },
    numbers: { mine: async () => withNumber },
    messages: { conversations: async () => ({ conversations: data.conversations }) },
    voicemails: { list: async () => ({ voicemails: data.voicemails, unread: 0 }) },
  })
  const view = renderScreen(
    <SessionContext.Provider value={session}>
      <Routes>
        <Route path="*" element={<Frame><p>screen</p></Frame>} />
      </Routes>
    </SessionContext.Provider>,
    { service, path: '/contacts' },
  )
  return { view, emit: service.emit, subscribers: service.subscribers }
}

const tab = (name: RegExp) => within(screen.getByRole('navigation', { name: 'Primary' })).getByRole('link', { name })

describe('unread counts in the frame', () => {
  afterEach(() => {
    document.title = 'Orvane — Private phone access'
  })

  it('puts messages plus voicemails in the title and each count on its tab, and follows the event stream', async () => {
    document.title = 'Orvane — Private phone access'
    const data = { conversations: [conversation('+13125550142', 2), conversation('+13125550143', 0)], voicemails: [voicemail(1, false), voicemail(2, true)] }
    const { view, emit, subscribers } = openFrame(data)
    await waitFor(() => expect(document.title).toBe('(3) Orvane'))
    expect(tab(/^Messages, 2 unread$/)).toBeInTheDocument()
    expect(tab(/^Voicemail, 1 unread$/)).toBeInTheDocument()
    expect(tab(/^Contacts$/)).toBeInTheDocument()
    expect(subscribers()).toBe(1)

    data.conversations = [conversation('+13125550142', 0), conversation('+13125550143', 0)]
    act(() => emit({ type: 'sms.read', remote_number: '+13125550142' }))
    await waitFor(() => expect(document.title).toBe('(1) Orvane'))
    expect(tab(/^Messages$/)).toBeInTheDocument()

    data.voicemails = [voicemail(1, true), voicemail(2, true)]
    act(() => emit({ type: 'voicemail.read' }))
    await waitFor(() => expect(document.title).toBe('Orvane — Private phone access'))
    expect(tab(/^Voicemail$/)).toBeInTheDocument()

    data.voicemails = [voicemail(3, false)]
    act(() => emit({ type: 'voicemail.created' }))
    await waitFor(() => expect(document.title).toBe('(1) Orvane'))
    view.unmount()
    expect(document.title).toBe('Orvane — Private phone access')
    expect(subscribers()).toBe(0)
  })
})
