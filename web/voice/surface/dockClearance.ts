import { useLayoutEffect, type RefObject } from 'react'

/** Room between the dock and what a screen keeps clear of it. */
const GAP_PX = 8

/**
 * While the dock shows, publishes how far from the window's bottom edge the screens must keep
 * their content (`--orv-dock-clearance` on the root element: the dock's top edge plus a gap),
 * so that no list row, composer or call button ends up beneath it. Removed when the dock goes.
 */
export function useDockClearance(dock: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const element = dock.current
    if (!element) return
    const root = document.documentElement
    const publish = () => {
      const top = element.getBoundingClientRect().top
      root.style.setProperty('--orv-dock-clearance', `${Math.max(0, Math.ceil(window.innerHeight - top + GAP_PX))}px`)
    }
    publish()
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(publish)
    observer?.observe(element)
    window.addEventListener('resize', publish)
    return () => {
      observer?.disconnect()
      window.removeEventListener('resize', publish)
      root.style.removeProperty('--orv-dock-clearance')
    }
  }, [dock])
}
