import { useCallback, useLayoutEffect, useRef, type UIEvent } from 'react'

function storedOffset(key: string): number {
  const value = Number(sessionStorage.getItem(key) ?? 0)
  return Number.isFinite(value) ? value : 0
}

/**
 * Keeps a scrolling list's offset in session storage, so that returning to a screen in
 * the same tab finds the list where it was left. The offset is put back before paint
 * whenever the row count changes (and is above 0) or `restoreOn` changes, e.g. when a
 * hidden list is shown again.
 */
export function useListScrollMemory<T extends HTMLElement>(storageKey: string, rowCount: number, restoreOn?: unknown) {
  const ref = useRef<T>(null)
  useLayoutEffect(() => {
    if (rowCount > 0 && ref.current) ref.current.scrollTop = storedOffset(storageKey)
  }, [storageKey, rowCount, restoreOn])
  const onScroll = useCallback(
    (event: UIEvent<T>) => sessionStorage.setItem(storageKey, String(event.currentTarget.scrollTop)),
    [storageKey],
  )
  return { ref, onScroll }
}
