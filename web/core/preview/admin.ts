import type { AccessCode, AdminDashboard } from '../records'
import type { PreviewServiceClient } from '../service'
import { minutesAgo } from './clock'
import { activeNumber, takeNextId } from './state'
import type { PreviewStore } from './store'
import { numberStatus } from './summaries'
import type { PreviewState } from './types'

// Beside the signed-in operator the console shows one made-up member and made-up totals.
const SAMPLE_MEMBER = {
  id: 9002,
  username: 'sample_member',
  is_admin: false,
  current_number: '+12025550171',
  unrequited_texts: 1,
  call_minutes_today: 7.4,
  burns: 2,
}
const SAMPLE_MEMBER_AGE_MINUTES = 19 * 24 * 60
const CODES_PER_BATCH = 5

const READINESS: AdminDashboard['readiness'] = {
  provider: 'twilio',
  mode: 'preview',
  provisioning_available: false,
  simulated: true,
  message: 'Fictional readiness data for the interface preview. No carrier resources are connected.',
  checks: {
    account_sid: 'blocked',
    trust_hub: 'blocked',
    auth_token: 'missing',
    api_key: 'missing',
    messaging_service: 'missing',
    a2p_campaign: 'blocked',
    twiml_app: 'missing',
    phone_number: 'missing',
  },
}

/** The operator console's view of the data set. */
function buildDashboard(state: PreviewState, now: Date): AdminDashboard {
  const number = activeNumber(state)
  const status = numberStatus(state)
  return {
    config: Object.entries(state.config).map(([key, value]) => ({ key, value })),
    users: [
      {
        ...state.user,
        current_number: number?.phone_number ?? null,
        unrequited_texts: status.text_usage.used,
        call_minutes_today: status.call_usage.minutes_used,
        burns: state.burns,
      },
      { ...SAMPLE_MEMBER, created_at: minutesAgo(now, SAMPLE_MEMBER_AGE_MINUTES) },
    ],
    numbers: number
      ? [
          {
            ...number,
            username: state.user.username,
            message_count: state.messages.filter((message) => message.number_id === number.id).length,
            call_count: state.calls.filter((call) => call.number_id === number.id).length,
          },
        ]
      : [],
    stats: {
      total_users: 12,
      active_numbers: number ? 9 : 8,
      messages_today: 46,
      calls_today: 11,
      total_burns: 27,
    },
    codes: { invite_codes: state.inviteCodes },
    readiness: { ...READINESS, checks: { ...READINESS.checks } },
  }
}

/** The operator console on the preview's data set. */
export function previewAdmin(store: PreviewStore): PreviewServiceClient['admin'] {
  return {
    dashboard: async () => buildDashboard(store.load(), store.now()),
    updateConfig: async (key, value) => {
      const state = store.load()
      state.config[key] = String(value)
      store.save(state, { type: 'preview.config.updated', key })
      return { ok: true }
    },
    generateCodes: async (kind) => {
      const state = store.load()
      for (let i = 0; i < CODES_PER_BATCH; i += 1) {
        const id = takeNextId(state)
        const code: AccessCode = { id, code: `INV-SAMPLEX${String(id).padStart(2, '0')}`, used_by: null }
        state.inviteCodes.unshift(code)
      }
      store.save(state, { type: 'preview.codes.generated', kind })
      return { codes: state.inviteCodes.slice(0, CODES_PER_BATCH) }
    },
  }
}
