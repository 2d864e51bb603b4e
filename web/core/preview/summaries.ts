import type { Conversation, Message, NumberStatus, ServiceConfig } from '../records'
import { compareInstants, instantOf } from './clock'
import { activeNumber } from './state'
import type { PreviewState } from './types'

const DEFAULT_MINUTE_LIMIT = 30
const DEFAULT_TEXT_LIMIT = 5

function oneDecimal(value: number): number {
  return Math.round(value * 10) / 10
}

// Settings are text typed by operators; one that is not a number falls back like a missing one.
function numericSetting(config: ServiceConfig, key: string, fallback: number): number {
  const text = config[key]
  const value = text === undefined || text.trim() === '' ? Number.NaN : Number(text)
  return Number.isFinite(value) ? value : fallback
}

/** The member's number with its usage, worked out from the data set. */
export function numberStatus(state: PreviewState): NumberStatus {
  const number = activeNumber(state) ?? null
  const messages = number ? state.messages.filter((message) => message.number_id === number.id) : []
  const calls = number ? state.calls.filter((call) => call.number_id === number.id) : []

  // The preview counts distinct people texted and all talk time, not a rolling window.
  const texted = new Set(messages.filter((message) => message.direction === 'outbound').map((m) => m.remote_number))
  const talkMinutes = calls.reduce((sum, call) => sum + (Number(call.duration_seconds) || 0), 0) / 60
  const minuteLimit = numericSetting(state.config, 'call_limit_minutes', DEFAULT_MINUTE_LIMIT)
  const textLimit = numericSetting(state.config, 'text_limit_count', DEFAULT_TEXT_LIMIT)
  const minutesRemaining = Math.max(minuteLimit - talkMinutes, 0)

  return {
    number,
    number_operation: null,
    text_usage: { allowed: true, used: texted.size, limit: textLimit, remaining: Math.max(textLimit - texted.size, 0) },
    call_usage: {
      allowed: minutesRemaining > 0,
      minutes_used: oneDecimal(talkMinutes),
      minutes_limit: minuteLimit,
      minutes_remaining: oneDecimal(minutesRemaining),
    },
    cooldown: { allowed: true, cooldown_seconds: 0, preview_bypass: true },
    config: state.config,
    telephony: {
      available: true,
      mode: 'preview',
      simulated: true,
      message: 'Preview mode uses fictional data. Nothing is sent to a carrier.',
    },
  }
}

/** One entry per remote number, showing its newest message, newest conversation first. */
export function conversationSummaries(messages: readonly Message[]): Conversation[] {
  const byRemote = new Map<string, { newest: Message; unread: number }>()
  for (const message of messages) {
    const unread = message.direction === 'inbound' && !message.read_at ? 1 : 0
    const group = byRemote.get(message.remote_number)
    if (!group) {
      byRemote.set(message.remote_number, { newest: message, unread })
      continue
    }
    group.unread += unread
    // Strictly newer only: on a tie the message met first stays.
    if (instantOf(message.timestamp) > instantOf(group.newest.timestamp)) group.newest = message
  }
  const summaries = [...byRemote.values()].map(({ newest, unread }) => ({
    remote_number: newest.remote_number,
    body: newest.body,
    timestamp: newest.timestamp,
    direction: newest.direction,
    unread_count: unread,
  }))
  return summaries.sort((a, b) => compareInstants(instantOf(b.timestamp), instantOf(a.timestamp)))
}
