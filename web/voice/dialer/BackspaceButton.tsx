import { Delete } from 'lucide-react'
import { useEffect, useRef, type PointerEvent } from 'react'

export const REPEAT_DELAY_MS = 350
export const REPEAT_INTERVAL_MS = 85
export const CLICK_GUARD_MS = 750

/**
 * Deletes one character on press and keeps deleting while held. The click that ends a short
 * press is swallowed; a keyboard click (no press) deletes one.
 */
export function BackspaceButton({ onDelete }: { onDelete(): void }) {
  const delay = useRef<ReturnType<typeof setTimeout>>(undefined)
  const repeat = useRef<ReturnType<typeof setInterval>>(undefined)
  const guardUntil = useRef(0)

  const stop = () => {
    clearTimeout(delay.current)
    clearInterval(repeat.current)
    delay.current = undefined
    repeat.current = undefined
  }
  // Unmounting (the text became empty) ends any repeat in progress.
  useEffect(() => stop, [])

  const press = (event: PointerEvent<HTMLButtonElement>) => {
    if (event.button !== 0) return
    stop()
    onDelete()
    guardUntil.current = Date.now() + CLICK_GUARD_MS
    try {
      event.currentTarget.setPointerCapture(event.pointerId)
    } catch {
      // A pointer the browser no longer tracks cannot be captured; the press still counts.
    }
    delay.current = setTimeout(() => {
      repeat.current = setInterval(onDelete, REPEAT_INTERVAL_MS)
    }, REPEAT_DELAY_MS)
  }

  const click = () => {
    if (Date.now() < guardUntil.current) return
    onDelete()
  }

  return (
    <button
      type="button"
      aria-label="Backspace number"
      title="Backspace"
      onPointerDown={press}
      onPointerUp={stop}
      onPointerCancel={stop}
      onLostPointerCapture={stop}
      onClick={click}
      onContextMenu={(event) => event.preventDefault()}
      onDragStart={(event) => event.preventDefault()}
      draggable={false}
      className="grid size-11 shrink-0 touch-none select-none place-items-center rounded-full text-orv-gray hover:bg-orv-raised hover:text-orv-ink [-webkit-touch-callout:none]"
    >
      <Delete size={22} aria-hidden="true" />
    </button>
  )
}
