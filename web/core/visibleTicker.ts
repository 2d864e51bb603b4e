/**
 * Calls `tick` every `ms` while the page is in sight. A hidden page (a window in the tray) draws
 * nothing, so its clocks need not wake it: the ticks stop while it is hidden, and the first one
 * comes at once when it is shown again. Answers the stop.
 */
export function tickWhileVisible(tick: () => void, ms: number, doc: Document = document): () => void {
  let timer: ReturnType<typeof setInterval> | undefined
  const start = () => {
    if (timer === undefined) timer = setInterval(tick, ms)
  }
  const pause = () => {
    clearInterval(timer)
    timer = undefined
  }
  const follow = () => {
    if (doc.visibilityState === 'hidden') return pause()
    tick()
    start()
  }
  if (doc.visibilityState !== 'hidden') start()
  doc.addEventListener('visibilitychange', follow)
  return () => {
    pause()
    doc.removeEventListener('visibilitychange', follow)
  }
}
