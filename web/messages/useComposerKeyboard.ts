import { useEffect, useMemo, useRef, useState } from 'react'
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
  const started = useRef(false)
  // A watcher (re)starting publishes afresh; an unchanged record keeps the frame from re-rendering.
  useEffect(() => {
    const publish = (next: ViewportState) => setState((current) => (sameViewportState(current, next) ? current : next))
    // The first state was read as the frame rendered. Outside a thread its watcher's first reading
    // waits for the next frame, so a new screen is not laid out here and then again to be painted;
    // a thread needs its baseline before any focus, and a restart must drop a composing state at once.
    const firstReadingNextFrame = !started.current && !isThreadRoute
    started.current = true
    return trackComposerKeyboard(isThreadRoute, publish, firstReadingNextFrame)
  }, [isThreadRoute])
  return useMemo(
    () => ({ height: state.height, top: state.offsetTop, active: state.composerActive, keyboardOpen: state.keyboardOpen }),
    [state],
  )
}
