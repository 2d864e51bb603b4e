import type { Contact } from '../core/records'

export interface ContactGroup {
  name: string
  contacts: Contact[]
}

function groupName(contact: Contact): string {
  const first = [...contact.name.trim()][0]
  return first === undefined ? '#' : first.toUpperCase()
}

const isDigit = (name: string) => /^[0-9]$/.test(name)

/**
 * Contacts grouped by the initial of their name, keeping list order inside a group.
 * Groups follow their first contact's place in the list, except that digit groups
 * come first, in ascending order.
 */
export function groupContacts(contacts: readonly Contact[]): ContactGroup[] {
  const groups = new Map<string, ContactGroup>()
  for (const contact of contacts) {
    const name = groupName(contact)
    const group = groups.get(name) ?? { name, contacts: [] }
    group.contacts.push(contact)
    groups.set(name, group)
  }
  const all = [...groups.values()]
  const digits = all.filter((group) => isDigit(group.name)).sort((a, b) => a.name.localeCompare(b.name))
  return [...digits, ...all.filter((group) => !isDigit(group.name))]
}
