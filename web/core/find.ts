// Find-as-you-type over names, numbers and texts. A number matches any run of its digits as
// typed ("555 01", "(312)"): what the member types is read for its digits when it holds
// nothing but digits and the marks people write numbers with.

const NUMBER_LIKE = /^[\d\s()+.-]+$/

export interface Findable {
  name?: string
  /** E.164 */
  number: string
  texts?: readonly string[]
}

export function matchesFind(query: string, item: Findable): boolean {
  const wanted = query.trim().toLowerCase()
  if (!wanted) return true
  if (item.name?.toLowerCase().includes(wanted)) return true
  if (NUMBER_LIKE.test(wanted)) {
    const digits = wanted.replace(/\D/g, '')
    if (digits && item.number.replace(/\D/g, '').includes(digits)) return true
  }
  return (item.texts ?? []).some((text) => text.toLowerCase().includes(wanted))
}
