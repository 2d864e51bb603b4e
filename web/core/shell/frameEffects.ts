import { useEffect, useLayoutEffect } from 'react'
import { useLocation, useNavigate } from 'react-router'
import { useService } from '../service'
import { isLayoutLocked, previewMarkerSearch, scrollsToTopOnPathChange } from './frameRoutes'

const LOCK_CLASS = 'orv-app-locked'

/** In the preview, keeps `mode=preview` in the URL so that a reload stays in the preview. */
export function usePreviewMarker(): void {
  const { mode } = useService()
  const { pathname, search, hash } = useLocation()
  const navigate = useNavigate()
  // Before the screens' own effects: a redirecting route (/call, /admin for members) must
  // navigate after the marker, or the marker would put the URL back on the old path.
  useLayoutEffect(() => {
    if (mode !== 'preview') return
    const marked = previewMarkerSearch(pathname, search)
    if (marked !== null) void navigate({ pathname, search: marked, hash }, { replace: true })
  }, [mode, pathname, search, hash, navigate])
}

/** Screens with their own scrolling lists lock the page; some also return to the top on every path. */
export function useLayoutLock(): void {
  const { pathname } = useLocation()
  const locked = isLayoutLocked(pathname)
  useLayoutEffect(() => {
    if (!locked) return
    const targets = [document.documentElement, document.body]
    for (const el of targets) el.classList.add(LOCK_CLASS)
    window.scrollTo(0, 0)
    return () => {
      for (const el of targets) el.classList.remove(LOCK_CLASS)
    }
  }, [locked])

  const toTop = scrollsToTopOnPathChange(pathname)
  useEffect(() => {
    if (!toTop) return
    window.scrollTo(0, 0)
    // Once more after the new screen's first layout, which can move the page again.
    const frame = requestAnimationFrame(() => window.scrollTo(0, 0))
    return () => cancelAnimationFrame(frame)
  }, [toTop, pathname])
}
