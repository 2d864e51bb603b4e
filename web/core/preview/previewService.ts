import { normalizePhoneNumber } from '../phone'
import type { CallRecord, Contact, HangupReport, PhoneNumber } from '../records'
import type { PreviewServiceClient } from '../service'
import { previewFlag } from '../storage'
import { previewAdmin } from './admin'
import { compareInstants, instantOf, type Clock } from './clock'
import { previewMessages } from './messages'
import { compareNames } from './nameOrder'
import { buildSeed } from './seed'
import { activeNumber, takeNextId } from './state'
import { createPreviewStore, fail, usNumber } from './store'
import { numberStatus } from './summaries'

export interface PreviewServiceOptions {
  /** The clock for every timestamp the preview writes; tests pass a fixed one. */
  now?: Clock
}

const SEARCH_SUFFIXES = ['0101', '0117', '0132', '0156', '0188']
const NO_ACCOUNTS = 'Online accounts are not connected in this preview. Choose Preview the app.'

/**
 * The service client of preview mode: every operation answers from the fictional data set in
 * local storage and nothing leaves the browser. Make one per page as the page starts: the
 * extras are stamped at that moment, the rest of the data whenever a fresh seed is built.
 */
export function createPreviewService(options: PreviewServiceOptions = {}): PreviewServiceClient {
  const store = createPreviewStore(options.now ?? (() => new Date()))

  const burn = async () => {
    const state = store.load()
    const number = activeNumber(state)
    if (!number) return { already_released: true }
    number.status = 'released'
    number.provider_status = 'preview released'
    number.released_at = store.stamp()
    state.activeNumberId = null
    state.burns += 1
    store.save(state, { type: 'number.released', number_id: number.id })
    // No cooldown applies in the preview.
    return { released: true, preview_bypass: true }
  }

  return {
    mode: 'preview',
    publicPreviewEnabled: true,

    auth: {
      session: async () => ({ user: previewFlag.active() ? store.load().user : null }),
      knownSession: () => {
        try {
          return { user: previewFlag.active() ? store.load().user : null }
        } catch {
          // Left to the asynchronous check, whose failure signs out.
          return undefined
        }
      },
      login: async () => fail(NO_ACCOUNTS),
      register: async () => fail(NO_ACCOUNTS),
      enterPreview: async ({ persist = true } = {}) => {
        previewFlag.set(persist)
        return { user: store.load().user }
      },
      // The data stays for the next preview session.
      logout: async () => previewFlag.clear(),
    },

    numbers: {
      mine: async () => numberStatus(store.load()),
      search: async (areaCode) => ({
        numbers: SEARCH_SUFFIXES.map((suffix) => ({
          phone_number: `+1${areaCode}555${suffix}`,
          locality: 'Preview',
          region: 'US',
          features: ['sms', 'voice'],
        })),
      }),
      order: async (phoneNumber) => {
        const state = store.load()
        if (activeNumber(state)) fail('Burn the active preview number before choosing another.')
        const id = takeNextId(state)
        const number: PhoneNumber = {
          id,
          phone_number: normalizePhoneNumber(phoneNumber),
          provider: 'preview',
          provider_number_id: `preview-number-${id}`,
          provider_status: 'ready',
          status: 'active',
          leased_at: store.stamp(),
          released_at: null,
        }
        state.numbers.push(number)
        state.activeNumberId = id
        store.save(state, { type: 'number.activated', number })
        return { number_id: id, phone_number: number.phone_number }
      },
      burn,
      release: burn,
    },

    contacts: {
      list: async () => ({ contacts: [...store.load().contacts].sort((a, b) => compareNames(a.name, b.name)) }),
      create: async ({ name, phone_number }) => {
        const trimmed = String(name ?? '').trim()
        if (!trimmed) fail('Enter a contact name.')
        const phone = usNumber(phone_number) ?? fail('Enter a valid US phone number.')
        const state = store.load()
        if (state.contacts.some((contact) => contact.phone_number === phone)) {
          fail('That phone number is already saved to a contact.')
        }
        const contact: Contact = { id: takeNextId(state), name: trimmed, phone_number: phone, created_at: store.stamp() }
        state.contacts.push(contact)
        store.save(state, { type: 'contact.created', contact })
        return { contact }
      },
    },

    messages: previewMessages(store),

    voice: {
      token: async () => fail('Preview calling does not request a carrier token.'),
      history: async () => ({
        calls: [...store.load().calls].sort((a, b) =>
          compareInstants(instantOf(b.ended_at || b.started_at), instantOf(a.ended_at || a.started_at)),
        ),
      }),
      // The preview voice engine reports its simulated calls here; unanswered ones leave no trace.
      hangup: async (report: HangupReport) => {
        const duration = Number(report?.duration_seconds)
        const state = store.load()
        const number = activeNumber(state)
        if (number && duration > 0) {
          const endedAt = store.now()
          const call: CallRecord = {
            id: takeNextId(state),
            number_id: number.id,
            remote_number: normalizePhoneNumber(report.remote_number),
            direction: 'outbound',
            duration_seconds: duration,
            provider_status: 'preview completed',
            started_at: new Date(endedAt.getTime() - duration * 1000).toISOString(),
            ended_at: endedAt.toISOString(),
          }
          state.calls.push(call)
          store.save(state, { type: 'call.completed' })
        }
        return { ok: true, simulated: true }
      },
    },

    voicemails: {
      list: async () => ({ voicemails: [], unread: 0 }),
      markRead: async () => ({ ok: true }),
      remove: async () => ({ ok: true }),
      audio: async () => fail('Preview voicemail has no carrier recording.'),
    },

    events: { subscribe: (handler) => store.subscribe(handler) },

    admin: previewAdmin(store),

    preview: {
      reset: async () => {
        const seed = buildSeed(store.now(), store.extras)
        store.save(seed, { type: 'preview.reset' })
        // Whatever was chosen on entering, a reset preview is remembered on this device.
        previewFlag.set(true)
        return { user: seed.user }
      },
    },
  }
}
