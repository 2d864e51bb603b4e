import type { ReactNode } from 'react'
import type { CallRecord, Contact, NumberStatus, User, Voicemail } from '../../core/records'
import { fakeService, type FakeService } from '../../core/testing/fakeService'
import { numberStatus } from '../../core/testing/fixtures'
import { renderScreen } from '../../core/testing/renderScreen'
import { VoiceProvider } from '../VoiceProvider'
import type { VoiceEngine } from '../voiceState'

/** The service reads the voice screens make on their own: contacts, call history, voicemail and hang-up reports. */
export function fakeVoiceService(data: { contacts?: Contact[]; calls?: CallRecord[]; voicemails?: Voicemail[] } = {}) {
  return fakeService('api', {
    contacts: { list: async () => ({ contacts: data.contacts ?? [] }) },
    voice: {
      history: async () => ({ calls: data.calls ?? [] }),
      hangup: async () => ({ ok: true }),
    },
    voicemails: {
      list: async () => ({ voicemails: data.voicemails ?? [], unread: 0 }),
      markRead: async () => ({ ok: true }),
      remove: async () => ({ ok: true }),
      audio: async (id: number) => `blob:voicemail-${id}`,
    },
  })
}

export type FakeVoiceService = FakeService

interface RenderOptions {
  service: FakeService
  engine: VoiceEngine
  url?: string
  mine?: NumberStatus | null
  refresh?: () => Promise<void>
  user?: User | null
}

/** A screen where the app shows voice screens (the dialer by default), with the given engine behind useVoice. */
export function renderVoice(ui: ReactNode, options: RenderOptions) {
  const view = renderScreen(ui, {
    service: options.service,
    path: options.url ?? '/dialer',
    mine: options.mine === undefined ? numberStatus() : options.mine,
    refresh: options.refresh ?? (async () => undefined),
    session: options.user === undefined ? {} : { user: options.user },
    wrap: (screen) => <VoiceProvider createEngine={() => options.engine}>{screen}</VoiceProvider>,
  })
  return { ...view, shell: { refresh: view.refresh } }
}
