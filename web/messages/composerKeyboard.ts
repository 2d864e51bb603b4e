// Watches the visible viewport to tell when a thread's composer is in use with an
// on-screen keyboard open. Browsers deliver focus first and shrink the viewport later,
// so a fresh focus counts on its own for a moment; once a keyboard has been seen, only
// the viewport growing back ends the composing state.

export const KEYBOARD_THRESHOLD_PX = 120
export const FOCUS_GRACE_MS = 1000
export const COMPOSING_POLL_MS = 50
export const MESSAGE_INPUT_SELECTOR = "[data-orv-message-input='true']"
export const COMPOSING_CLASS = 'orv-chat-composing'

export interface ViewportState {
  height: number
  offsetTop: number
  keyboardOpen: boolean
  composerActive: boolean
}

const LOCKED_STYLES = ['position', 'top', 'right', 'left', 'width', 'overflow'] as const
type LockedStyles = Record<(typeof LOCKED_STYLES)[number], string>

function readViewport(): { height: number; offsetTop: number } {
  const viewport = window.visualViewport
  return viewport
    ? { height: Math.round(viewport.height), offsetTop: Math.round(viewport.offsetTop) }
    : { height: Math.round(window.innerHeight), offsetTop: 0 }
}

function freshBaseline(height: number): number {
  return Math.round(Math.max(height, window.innerHeight))
}

function isMessageInput(target: EventTarget | null): boolean {
  return target instanceof Element && target.matches(MESSAGE_INPUT_SELECTOR)
}

export function sameViewportState(a: ViewportState, b: ViewportState): boolean {
  return a.height === b.height && a.offsetTop === b.offsetTop && a.keyboardOpen === b.keyboardOpen && a.composerActive === b.composerActive
}

export function initialViewportState(): ViewportState {
  return { ...readViewport(), keyboardOpen: false, composerActive: false }
}

/**
 * Starts watching; `publish` receives each changed state. Returns the function that
 * removes every listener and releases the composing lock. The first reading is taken at once,
 * or with `firstReadingNextFrame` at the next frame (reading the viewport lays the page out).
 */
export function trackComposerKeyboard(enabled: boolean, publish: (state: ViewportState) => void, firstReadingNextFrame = false): () => void {
  let published: ViewportState | null = null
  // Taken afresh by every reading while the composer is not in use, the first one included.
  let baseline = 0
  let inputFocused = false
  let keyboardSeen = false
  let focusedAt = 0
  let lock: { scrollY: number; styles: LockedStyles } | null = null
  let poll: ReturnType<typeof setInterval> | undefined

  function takeLock() {
    if (lock) return
    const body = document.body
    const scrollY = window.scrollY
    const styles = Object.fromEntries(LOCKED_STYLES.map((name) => [name, body.style[name]])) as LockedStyles
    lock = { scrollY, styles }
    Object.assign(body.style, { position: 'fixed', top: `-${scrollY}px`, right: '0', left: '0', width: '100%', overflow: 'hidden' })
    body.classList.add(COMPOSING_CLASS)
    poll = setInterval(update, COMPOSING_POLL_MS)
  }

  function releaseLock() {
    if (!lock) return
    const { scrollY, styles } = lock
    lock = null
    clearInterval(poll)
    poll = undefined
    const body = document.body
    body.classList.remove(COMPOSING_CLASS)
    Object.assign(body.style, styles)
    document.documentElement.scrollTop = scrollY
    body.scrollTop = scrollY
    window.scrollTo(0, scrollY)
  }

  function update() {
    const { height, offsetTop } = readViewport()
    if (!inputFocused && !keyboardSeen) baseline = freshBaseline(height)
    const keyboardOpen = enabled && (inputFocused || keyboardSeen) && baseline - height > KEYBOARD_THRESHOLD_PX
    if (keyboardOpen) keyboardSeen = true
    const recentFocus = inputFocused && !keyboardSeen && Date.now() - focusedAt < FOCUS_GRACE_MS
    let composerActive = enabled && (keyboardOpen || recentFocus)
    if (keyboardSeen && !keyboardOpen) {
      // The keyboard was seen and has closed: composing ends even if the input keeps focus.
      keyboardSeen = false
      composerActive = false
      baseline = freshBaseline(height)
    }
    if (composerActive) takeLock()
    else releaseLock()

    const next = { height, offsetTop, keyboardOpen, composerActive }
    if (published && sameViewportState(published, next)) return
    published = next
    publish(next)
  }

  function onFocusIn(event: FocusEvent) {
    if (!enabled || !isMessageInput(event.target)) return
    inputFocused = true
    keyboardSeen = false
    focusedAt = Date.now()
    update()
  }

  function onFocusOut(event: FocusEvent) {
    if (!isMessageInput(event.target)) return
    inputFocused = false
    update()
  }

  const viewport = window.visualViewport
  viewport?.addEventListener('resize', update)
  viewport?.addEventListener('scroll', update)
  window.addEventListener('resize', update)
  window.addEventListener('orientationchange', update)
  window.addEventListener('focusin', onFocusIn)
  window.addEventListener('focusout', onFocusOut)
  const firstReading = firstReadingNextFrame ? requestAnimationFrame(update) : undefined
  if (!firstReadingNextFrame) update()

  return () => {
    if (firstReading !== undefined) cancelAnimationFrame(firstReading)
    viewport?.removeEventListener('resize', update)
    viewport?.removeEventListener('scroll', update)
    window.removeEventListener('resize', update)
    window.removeEventListener('orientationchange', update)
    window.removeEventListener('focusin', onFocusIn)
    window.removeEventListener('focusout', onFocusOut)
    inputFocused = false
    keyboardSeen = false
    focusedAt = 0
    releaseLock()
  }
}
