import type { CallRecord } from '../../core/records'

export type CallKind = { label: string; tone: 'red' | 'green'; icon: 'missed' | 'incoming' | 'outgoing' }

/** Missed, not connected, incoming or outgoing; a call counts as answered with an answer time or any duration. */
export function callKind(call: Pick<CallRecord, 'direction' | 'answered_at' | 'duration_seconds' | 'display_status'>): CallKind {
  const answered = Boolean(call.answered_at) || Number(call.duration_seconds) > 0
  if (!answered && call.direction === 'inbound') return { label: 'Missed', tone: 'red', icon: 'missed' }
  if (!answered && call.direction === 'outbound') return { label: call.display_status || 'Not connected', tone: 'red', icon: 'missed' }
  if (call.direction === 'inbound') return { label: 'Incoming', tone: 'green', icon: 'incoming' }
  return { label: call.display_status || 'Outgoing', tone: 'green', icon: 'outgoing' }
}

/** "2m 5s" from a minute on, "45s" below. */
export function durationText(value: unknown): string {
  const seconds = Math.max(0, Math.floor(Number(value) || 0))
  return seconds >= 60 ? `${Math.floor(seconds / 60)}m ${seconds % 60}s` : `${seconds}s`
}
