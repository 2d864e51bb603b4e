import { createElement, lazy, useState, type ComponentType } from 'react'

export interface LazyScreen {
  /** The screen: its code loads the first time it is shown. */
  Screen: ComponentType
  /** Starts loading the screen's code ahead of time; repeated calls share one load. */
  preload: () => Promise<void>
}

/**
 * A screen whose code is a chunk of its own, so the first screen does not wait for screens it
 * does not show. Once the code is there (opened before, or preloaded), the screen renders at
 * once instead of passing through the Suspense fallback.
 */
export function lazyScreen<M>(load: () => Promise<M>, pick: (module: M) => ComponentType): LazyScreen {
  let loaded: ComponentType | undefined
  let pending: Promise<void> | undefined
  const preload = () =>
    (pending ??= load().then(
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
  function Screen() {
    // Chosen once per mount, so the screen is never swapped for another component (and its state lost).
    const [ready] = useState(() => loaded)
    return createElement(ready ?? Deferred)
  }
  return { Screen, preload }
}
