import type { AccessCode, CallRecord, Contact, Message, PhoneNumber, ServiceConfig, User } from '../records'

/** The preview's whole fictional data set, kept as one JSON record in local storage. */
export interface PreviewState {
  version: number
  /** The last id handed out; one counter for every kind of new record. */
  nextId: number
  user: User
  /** Every number ever ordered, released ones included. */
  numbers: PhoneNumber[]
  activeNumberId: number | null
  burns: number
  contacts: Contact[]
  config: ServiceConfig
  /** All messages of all numbers. */
  messages: Message[]
  calls: CallRecord[]
  inviteCodes: AccessCode[]
}

/**
 * Records added to the data set after its first release. They are stamped once, when the
 * page starts, and older stored data sets gain the ones they lack.
 */
export interface PreviewExtras {
  contacts: Contact[]
  messages: Message[]
  calls: CallRecord[]
}
