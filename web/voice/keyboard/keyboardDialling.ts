// Dialling from a physical keyboard: which key does what, and which characters of pasted
// text can be dialled. The dial pad's own rules (the digit limit, "+" only first) still apply.

export type DialKeyAction = { kind: 'press'; key: string } | { kind: 'backspace' } | { kind: 'call' }

const DIALABLE = /[0-9*#+]/

export interface KeyLike {
  key: string
  ctrlKey: boolean
  metaKey: boolean
  altKey: boolean
  isComposing?: boolean
}

/** What a key press on the Call screen means, or null when it is not ours. */
export function dialKeyAction(event: KeyLike): DialKeyAction | null {
  if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) return null
  if (event.key.length === 1 && DIALABLE.test(event.key)) return { kind: 'press', key: event.key }
  if (event.key === 'Backspace') return { kind: 'backspace' }
  if (event.key === 'Enter') return { kind: 'call' }
  return null
}

/**
 * The characters of pasted text that a dial pad could have entered: digits, "*" and "#",
 * and a "+" only as the first character of an empty dialled text.
 */
export function dialableCharacters(pasted: string, dialledSoFar: string): string[] {
  const characters: string[] = []
  for (const character of pasted) {
    if (!DIALABLE.test(character)) continue
    if (character === '+' && (dialledSoFar !== '' || characters.length > 0)) continue
    characters.push(character)
  }
  return characters
}

/** Text fields and other editors keep their keys and pastes. */
export function isTextEntry(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false
  if (target.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]')) return true
  return false
}

/** Keys pressed inside an open dialog or sheet belong to it, not to the dial pad behind. */
export function isInsideDialog(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('[role="dialog"], [role="alertdialog"]') !== null
}

/**
 * Enter on a focused control activates that control. A dial pad key last pressed with the pointer
 * gives Enter to the call instead, so that it does not enter its digit again; one reached by
 * keyboard (it shows its focus ring) is pressed by Enter like any other button.
 */
export function enterBelongsToControl(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false
  const control = target.closest('button, a[href], [role="button"], [role="link"], [role="menuitem"], [role="checkbox"], [role="switch"]')
  if (!control) return false
  return control.closest('[role="group"][aria-label="Dial pad"]') === null || showsKeyboardFocus(control)
}

function showsKeyboardFocus(element: Element): boolean {
  try {
    return element.matches(':focus-visible')
  } catch {
    return false
  }
}
