// What the main window does while a call is offered.

export type RingSound = 'ring' | 'call-waiting' | 'silent'

/**
 * A ring while an offered call is the only call; a call-waiting beep when the member is
 * already on a call; nothing when the member switched ringing off.
 */
export function ringSound({ offered, onCall, enabled }: { offered: boolean; onCall: boolean; enabled: boolean }): RingSound {
  if (!offered || !enabled) return 'silent'
  return onCall ? 'call-waiting' : 'ring'
}

/** A system notification only helps when the member is not looking at this window. */
export function pageOutOfSight(doc: Pick<Document, 'visibilityState' | 'hasFocus'>): boolean {
  return doc.visibilityState === 'hidden' || !doc.hasFocus()
}
