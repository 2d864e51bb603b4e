import { useEffect, useMemo, useState } from 'react'
import { initialViewportState, sameViewportState, trackComposerKeyboard, type ViewportState } from './composerKeyboard'

export interface ComposerKeyboard {
  /** Visible viewport height in whole CSS pixels. */
  height: number
  /** Visible viewport offset from the top of the layout viewport, whole pixels. */
  top: number
  /** A thread's composer is in use (with an on-screen keyboard open, or just focused). */
  active: boolean
  keyboardOpen: boolean
}

/**
 * Follows the visible viewport on every signed-in screen; the composing state is only
 * tracked while the route is a conversation thread.
 */
export function useComposerKeyboard(isThreadRoute: boolean): ComposerKeyboard {
  const [state, setState] = useState(initialViewportState)
  // A watcher (re)starting publishes afresh; an unchanged record keeps the frame from re-rendering.
  useEffect(() => {
    const publish = (next: ViewportState) => setState((current) => (sameViewportState(current, next) ? current : next))
    return trackComposerKeyboard(isThreadRoute, publish)
  }, [isThreadRoute])
  return useMemo(
    () => ({ height: state.height, top: state.offsetTop, active: state.composerActive, keyboardOpen: state.keyboardOpen }),
    [state],
  )
}
