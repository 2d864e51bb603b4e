import { normalizePhoneNumber } from '../phone'
import type { AccessCode, CallRecord, Contact, HangupReport, Message, PhoneNumber, ServerEvent } from '../records'
import type { PreviewServiceClient } from '../service'
import { previewFlag } from '../storage'
import { compareInstants, instantOf, type Clock } from './clock'
import { buildDashboard } from './dashboard'
import { buildExtras, buildSeed } from './seed'
import { activeNumber, loadState, takeNextId, writeState } from './state'
import { conversationSummaries, numberStatus } from './summaries'
import type { PreviewState } from './types'

export interface PreviewServiceOptions {
  /** The clock for every timestamp the preview writes; tests pass a fixed one. */
  now?: Clock
}

type Handler = (event: ServerEvent) => void

const SEARCH_SUFFIXES = ['0101', '0117', '0132', '0156', '0188']
const CODES_PER_BATCH = 5

function fail(message: string): never {
  throw new Error(message)
}

// What the preview accepts as a US number: "+1" and ten digits once normalised.
function usNumber(value: unknown): string | undefined {
  const normalized = normalizePhoneNumber(value)
  return normalized.startsWith('+1') && normalized.length === 12 ? normalized : undefined
}

function newestFirst<Item>(items: Item[], timeOf: (item: Item) => unknown): Item[] {
  return [...items].sort((a, b) => compareInstants(instantOf(timeOf(b)), instantOf(timeOf(a))))
}

/**
 * The service client of preview mode: every operation answers from the fictional data set in
 * local storage and nothing leaves the browser. Make one per page as the page starts: the
 * extras are stamped at that moment, the rest of the data whenever a fresh seed is built.
 */
export function createPreviewService(options: PreviewServiceOptions = {}): PreviewServiceClient {
  const now = options.now ?? (() => new Date())
  const extras = buildExtras(now())
  const handlers = new Set<Handler>()

  const stamp = () => now().toISOString()
  const load = () => loadState(extras, now())
  const save = (state: PreviewState, event: ServerEvent) => {
    writeState(state)
    // A copy, so that a handler that unsubscribes while being called does not upset the walk.
    for (const handler of [...handlers]) handler(event)
  }
  const messagesOf = (state: PreviewState, number: PhoneNumber) =>
    state.messages.filter((message) => message.number_id === number.id)

  const burn = async () => {
    const state = load()
    const number = activeNumber(state)
    if (!number) return { already_released: true }
    number.status = 'released'
    number.provider_status = 'preview released'
    number.released_at = stamp()
    state.activeNumberId = null
    state.burns += 1
    save(state, { type: 'number.released', number_id: number.id })
    return { released: true, preview_bypass: true }
  }

  return {
    mode: 'preview',
    publicPreviewEnabled: true,

    auth: {
      session: async () => ({ user: previewFlag.active() ? load().user : null }),
      login: async () => fail('Online accounts are not connected in this preview. Choose Preview the app.'),
      register: async () => fail('Online accounts are not connected in this preview. Choose Preview the app.'),
      enterPreview: async ({ persist = true } = {}) => {
        previewFlag.set(persist)
        return { user: load().user }
      },
      // The data stays for the next preview session.
      logout: async () => previewFlag.clear(),
    },

    numbers: {
      mine: async () => numberStatus(load()),
      search: async (areaCode) => ({
        numbers: SEARCH_SUFFIXES.map((suffix) => ({
          phone_number: `+1${areaCode}555${suffix}`,
          locality: 'Preview',
          region: 'US',
          features: ['sms', 'voice'],
        })),
      }),
      order: async (phoneNumber) => {
        const state = load()
        if (activeNumber(state)) fail('Burn the active preview number before choosing another.')
        const id = takeNextId(state)
        const number: PhoneNumber = {
          id,
          phone_number: normalizePhoneNumber(phoneNumber),
          provider: 'preview',
          provider_number_id: `preview-number-${id}`,
          provider_status: 'ready',
          status: 'active',
          leased_at: stamp(),
          released_at: null,
        }
        state.numbers.push(number)
        state.activeNumberId = id
        save(state, { type: 'number.activated', number })
        return { number_id: id, phone_number: number.phone_number }
      },
      burn,
      release: burn,
    },

    contacts: {
      list: async () => ({ contacts: [...load().contacts].sort((a, b) => a.name.localeCompare(b.name)) }),
      create: async ({ name, phone_number }) => {
        const trimmed = String(name ?? '').trim()
        if (!trimmed) fail('Enter a contact name.')
        const phone = usNumber(phone_number) ?? fail('Enter a valid US phone number.')
        const state = load()
        if (state.contacts.some((contact) => contact.phone_number === phone)) {
          fail('That phone number is already saved to a contact.')
        }
        const contact: Contact = { id: takeNextId(state), name: trimmed, phone_number: phone, created_at: stamp() }
        state.contacts.push(contact)
        save(state, { type: 'contact.created', contact })
        return { contact }
      },
    },

    messages: {
      conversations: async () => {
        const state = load()
        const number = activeNumber(state)
        return { conversations: number ? conversationSummaries(messagesOf(state, number)) : [] }
      },
      conversation: async (remoteNumber) => {
        const remote = normalizePhoneNumber(remoteNumber)
        const state = load()
        const number = activeNumber(state)
        const thread = (number ? messagesOf(state, number) : [])
          .filter((message) => message.remote_number === remote)
          .sort((a, b) => compareInstants(instantOf(a.timestamp), instantOf(b.timestamp)))
        const unread = thread.filter((message) => message.direction === 'inbound' && !message.read_at)
        if (unread.length > 0) {
          const readAt = stamp()
          for (const message of unread) message.read_at = readAt
          save(state, { type: 'sms.read', remote_number: remote })
        }
        return { messages: thread }
      },
      send: async (to, body) => {
        const state = load()
        const number = activeNumber(state) ?? fail('Choose a preview number before sending a message.')
        const remote = usNumber(to) ?? fail('Enter a valid US phone number.')
        const id = takeNextId(state)
        const sentAt = stamp()
        const message: Message = {
          id,
          number_id: number.id,
          remote_number: remote,
          direction: 'outbound',
          body: String(body ?? '').trim(),
          timestamp: sentAt,
          read_at: sentAt,
          provider: 'preview',
          provider_message_id: `preview-message-${id}`,
          provider_status: 'preview delivered',
        }
        state.messages.push(message)
        save(state, { type: 'sms.outbound', message })
        return { message }
      },
    },

    voice: {
      token: async () => fail('Preview calling does not request a carrier token.'),
      history: async () => ({ calls: newestFirst(load().calls, (call) => call.ended_at || call.started_at) }),
      hangup: async (report: HangupReport) => {
        const duration = Number(report?.duration_seconds)
        const state = load()
        const number = activeNumber(state)
        if (number && duration > 0) {
          const endedAt = now()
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
          save(state, { type: 'call.completed' })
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

    events: {
      subscribe: (handler) => {
        handlers.add(handler)
        return () => {
          handlers.delete(handler)
        }
      },
    },

    admin: {
      dashboard: async () => buildDashboard(load(), now()),
      updateConfig: async (key, value) => {
        const state = load()
        state.config[key] = String(value)
        save(state, { type: 'preview.config.updated', key })
        return { ok: true }
      },
      generateCodes: async (kind) => {
        const state = load()
        for (let i = 0; i < CODES_PER_BATCH; i += 1) {
          const id = takeNextId(state)
          const code: AccessCode = { id, code: `INV-SAMPLEX${String(id).padStart(2, '0')}`, used_by: null }
          state.inviteCodes.unshift(code)
        }
        save(state, { type: 'preview.codes.generated', kind })
        return { codes: state.inviteCodes.slice(0, CODES_PER_BATCH) }
      },
    },

    preview: {
      reset: async () => {
        const seed = buildSeed(now(), extras)
        save(seed, { type: 'preview.reset' })
        // Whatever was chosen on entering, a reset preview is remembered on this device.
        previewFlag.set(true)
        return { user: seed.user }
      },
    },
  }
}
