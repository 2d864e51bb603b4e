// The first locale-aware comparison of a page sets up the browser's collator, which takes tens
// of milliseconds, right while the first screen asks for its contacts. Names of plain ASCII
// letters and spaces, compared under an English default locale (whose collation is the root
// one), are ordered here without it, exactly as the collator orders them: a space before any
// letter, letters alphabetically whatever their case and, between names equal but for case,
// lower case first at the first position where they differ. Every other name is compared by
// the collator itself.
const PLAIN = /^[A-Za-z ]*$/

function englishCollation(): boolean {
  return typeof navigator !== 'undefined' && /^en(?:-|$)/i.test(navigator.language)
}

/** Orders names as `a.localeCompare(b)` does, with the same sign. */
export function compareNames(a: string, b: string): number {
  if (!PLAIN.test(a) || !PLAIN.test(b) || !englishCollation()) return a.localeCompare(b)
  const foldedA = a.toLowerCase()
  const foldedB = b.toLowerCase()
  if (foldedA !== foldedB) return foldedA < foldedB ? -1 : 1
  for (let i = 0; i < a.length; i += 1) {
    if (a[i] !== b[i]) return a[i] === foldedA[i] ? -1 : 1
  }
  return 0
}
