import { createElement, lazy, useState, type ComponentType } from 'react'
import { loadChunk } from '../chunks'

export interface LazyScreen<P extends object> {
  /** The screen: its code loads the first time it is shown. */
  Screen: ComponentType<P>
  /** Starts loading the screen's code ahead of time; repeated calls share one load. */
  preload: () => Promise<void>
  /** Whether the screen's code is there, so it renders without suspending. */
  loaded: () => boolean
}

/**
 * A screen (or a dialog) whose code is a chunk of its own, so the first screen does not wait
 * for what it does not show. Once the code is there (shown before, or preloaded), it renders at
 * once instead of passing through the Suspense fallback. Code the server no longer has fails as a
 * ChunkGoneError, which a ChunkBoundary above turns into a reload offer.
 */
export function lazyScreen<M, P extends object = object>(load: () => Promise<M>, pick: (module: M) => ComponentType<P>): LazyScreen<P> {
  let loaded: ComponentType<P> | undefined
  let pending: Promise<void> | undefined
  const preload = () =>
    (pending ??= loadChunk(load).then(
      (module) => {
        loaded = pick(module)
      },
      (error: unknown) => {
        // A failed load (offline, say) is tried again the next time the screen is opened.
        pending = undefined
        throw error
      },
    ))
  const Deferred = lazy(() => preload().then(() => ({ default: loaded! })))
  function Screen(props: P) {
    // Chosen once per mount, so the screen is never swapped for another component (and its state lost).
    const [ready] = useState(() => loaded)
    return createElement(ready ?? (Deferred as unknown as ComponentType<P>), props)
  }
  return { Screen, preload, loaded: () => loaded !== undefined }
}
