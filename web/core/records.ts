// Records as the service sends them; field names are the API's wire names.

/** ISO 8601 text; a zone-less one is read as UTC. */
export type Timestamp = string
/** E.164 text, "+1" and ten digits for North American numbers. */
export type E164 = string

export interface User {
  id: number
  username: string
  is_admin: boolean
  created_at: Timestamp
}

export interface PhoneNumber {
  id: number
  phone_number: E164
  provider: string
  provider_number_id: string
  provider_status: string
  status: 'active' | 'released' | string
  leased_at: Timestamp
  released_at: Timestamp | null
  operator_managed?: boolean | null
}

export interface NumberOperation {
  status: string
  [field: string]: unknown
}

export interface TextUsage {
  allowed: boolean
  used: number
  limit: number
  remaining?: number | null
}

export interface CallUsage {
  allowed: boolean
  minutes_used: number
  minutes_limit: number
  minutes_remaining?: number | null
}

export interface BurnCooldown {
  allowed: boolean
  cooldown_seconds: number
  preview_bypass: boolean
}

export interface TelephonyState {
  available: boolean
  mode: string
  simulated: boolean
  message: string
}

export type ConfigKey =
  | 'text_limit_enabled'
  | 'text_limit_count'
  | 'text_limit_window_hours'
  | 'call_limit_enabled'
  | 'call_limit_minutes'
  | 'burn_cooldown_enabled'
  | 'burn_cooldown_hours'
  | 'burn_cost_enabled'
  | 'burn_cost_cents'
  | 'ads_enabled'
  | 'all_limits_enabled'

/** Service settings: every value is text, switches are "true" or "false". */
export type ServiceConfig = Partial<Record<ConfigKey, string>> & Record<string, string>

export interface NumberStatus {
  number: PhoneNumber | null
  number_operation: NumberOperation | null
  text_usage: TextUsage
  call_usage: CallUsage
  cooldown: BurnCooldown
  config: ServiceConfig
  telephony: TelephonyState
}

export interface AvailableNumber {
  phone_number: E164
  locality: string
  region: string
  features: string[]
}

export type BurnResult = { released: boolean; preview_bypass: boolean } | { already_released: boolean }

export interface Contact {
  id: number
  name: string
  phone_number: E164
  created_at: Timestamp
}

export type Direction = 'inbound' | 'outbound'

export interface Conversation {
  remote_number: E164
  body: string
  timestamp: Timestamp
  direction: Direction
  unread_count: number
}

export interface Message {
  id: number
  number_id: number
  remote_number: E164
  direction: Direction
  body: string
  timestamp: Timestamp
  read_at: Timestamp | null
  provider?: string
  provider_message_id?: string
  provider_status: string
}

export interface CallRecord {
  id: number
  number_id: number
  remote_number: E164
  direction: Direction
  duration_seconds: number
  provider_status: string
  display_status?: string | null
  started_at: Timestamp
  answered_at?: Timestamp | null
  ended_at: Timestamp | null
}

export interface Voicemail {
  id: number
  remote_number: E164
  received_at: Timestamp
  duration_seconds: number
  read_at: Timestamp | null
}

export interface VoiceToken {
  token: string
  caller_number: E164
}

export interface OutboundCallTicket {
  call_id: string | number
  authorization?: string
  gateway_address?: string
  caller_number?: E164
}

export interface CallStatus {
  normalized_status: string
  display_status?: string | null
  status_source?: string
  raw_provider_status?: string
}

export interface IncomingCallStatus {
  ringing: boolean
  normalized_status?: string
  display_status?: string | null
}

export interface HangupReport {
  call_id: string | number | null
  provider_call_id: string | null
  duration_seconds: number
  remote_number: string
}

export interface ServerEvent {
  type: string
  [field: string]: unknown
}

export interface ConfigEntry {
  key: ConfigKey | string
  value: string
}

export interface AdminUser extends User {
  current_number: E164 | null
  unrequited_texts: number
  call_minutes_today: number
  burns: number
}

export interface AdminNumber extends PhoneNumber {
  username: string
  message_count: number
  call_count: number
}

export interface AccessCode {
  id: number
  code: string
  used_by: number | null
}

export interface ProviderReadiness {
  provider: string
  mode: string
  provisioning_available: boolean
  simulated: boolean
  message: string
  checks: Record<string, string>
}

export interface AdminDashboard {
  config: ConfigEntry[]
  users: AdminUser[]
  numbers: AdminNumber[]
  stats: Record<string, number>
  codes: { invite_codes: AccessCode[] }
  readiness: ProviderReadiness
}
