import { useEffect, useState } from 'react'
import type { CallControlBridge } from './bridge'
import { asSnapshot, type CallSnapshot } from './snapshot'
import { tickWhileVisible } from '../core/visibleTicker'

const TICK_MS = 1000

interface View {
  snapshot: CallSnapshot | null
  /** The clock of the last redraw: set with every snapshot and every second. */
  now: number
}

/**
 * Follows the host's snapshot: every event replaces it, and one fetch, made once the
 * subscription is in place, picks up a call that the host already held (an event that
 * arrived before the answer is replaced by it). Each snapshot tells the host the page is
 * ready. Failures are left alone: the page stays as it was.
 */
export function useHostSnapshot(bridge: CallControlBridge): View {
  const [view, setView] = useState<View>(() => ({ snapshot: null, now: Date.now() }))

  useEffect(() => {
    let live = true
    let stop: (() => void) | undefined
    const take = (payload: unknown) => {
      if (live) setView({ snapshot: asSnapshot(payload), now: Date.now() })
    }
    bridge
      .listenSnapshots(take)
      .then((unlisten) => {
        if (!live) return unlisten()
        stop = unlisten
        return bridge.current().then(take)
      })
      .catch(() => undefined)
    return () => {
      live = false
      stop?.()
    }
  }, [bridge])

  useEffect(() => {
    return tickWhileVisible(() => setView((v) => ({ ...v, now: Date.now() })), TICK_MS)
  }, [])

  const { snapshot } = view
  useEffect(() => {
    if (snapshot) bridge.send('call-control-ready').catch(() => undefined)
  }, [bridge, snapshot])

  return view
}
