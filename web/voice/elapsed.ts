import { useEffect, useState } from 'react'
import { tickWhileVisible } from '../core/visibleTicker'

/** Whole seconds as minutes (not limited to two digits), ":" and two-digit seconds. */
export function formatElapsed(totalSeconds: number): string {
  const seconds = Math.max(0, Math.floor(totalSeconds))
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`
}

/** The current time, redrawn every second while `running` and the page is in sight. */
export function useSecondClock(running: boolean): number {
  const [now, setNow] = useState(() => Date.now())
  useEffect(() => {
    if (!running) return
    return tickWhileVisible(() => setNow(Date.now()), 1000)
  }, [running])
  return now
}
