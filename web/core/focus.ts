import { useEffect, useRef } from 'react'

// Keyboard and screen-reader users must never find their focus dropped on the page when the
// control they used goes away: a closed dialog gives it back, a replaced control hands it on.

/** Nothing holds the focus. */
export function focusWasLost(): boolean {
  const active = document.activeElement
  return active === null || active === document.body || active === document.documentElement
}

// The control that last took the focus, so that a focus that fell to the page because its control
// went away can be told from one that was never anywhere (typing on the bare page).
let lastFocused: Element | null = null
if (typeof document !== 'undefined') {
  document.addEventListener('focusin', (event) => {
    lastFocused = event.target instanceof Element ? event.target : null
  }, true)
  // A control that let the focus go while it stays in place and usable (the member clicked the
  // page) did not lose it: nothing is owed a successor.
  document.addEventListener('focusout', (event) => {
    const left = event.target
    queueMicrotask(() => {
      if (left instanceof Element && lastFocused === left && left.isConnected && !left.matches(':disabled')) lastFocused = null
    })
  }, true)
}

/** The control that held the focus was removed or disabled, and nothing holds it now. */
export function focusWasTakenAway(): boolean {
  if (!focusWasLost() || lastFocused === null) return false
  return !lastFocused.isConnected || lastFocused.matches(':disabled')
}

/**
 * Focus handlers for a Radix dialog that is opened by a control outside it: on closing, the
 * focus goes back to whatever held it when the dialog opened, or to `fallback` when that is
 * gone by then (a save can remove the very button that opened the dialog).
 */
export function useFocusReturn(fallback?: () => HTMLElement | null | undefined) {
  const opener = useRef<HTMLElement | null>(null)
  return {
    onOpenAutoFocus() {
      // The dialog has not taken the focus yet at this point.
      const active = document.activeElement
      opener.current = active instanceof HTMLElement && active !== document.body ? active : null
    },
    onCloseAutoFocus(event: Event) {
      const target = opener.current?.isConnected ? opener.current : fallback?.()
      opener.current = null
      if (!target) return
      event.preventDefault()
      target.focus()
    },
  }
}

/**
 * When `state` changes and the focus has fallen to the page because the control that held it was
 * replaced by the new state's controls, gives it to `target()`, the new state's main control.
 * Focus held anywhere else, or never taken (keys typed on the bare page), is left alone, and so
 * is the first state after `undefined` (a screen that finished loading takes nobody's focus).
 */
export function useFocusSuccessor(state: unknown, target: () => HTMLElement | null | undefined) {
  const previous = useRef(state)
  const latestTarget = useRef(target)
  useEffect(() => {
    latestTarget.current = target
  })
  useEffect(() => {
    if (Object.is(previous.current, state)) return
    const first = previous.current === undefined
    previous.current = state
    if (!first && focusWasTakenAway()) latestTarget.current()?.focus()
  }, [state])
}
