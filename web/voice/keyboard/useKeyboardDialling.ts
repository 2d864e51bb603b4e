import { useEffect, useEffectEvent } from 'react'
import { dialKeyAction, dialableCharacters, enterBelongsToControl, isInsideDialog, isTextEntry } from './keyboardDialling'

interface KeyboardDiallingOptions {
  /** Off while the screen shows no dial pad. */
  enabled: boolean
  text: string
  press(key: string): void
  backspace(): void
  /** Whether the main button could start a call now. */
  canStartCall: boolean
  startCall(): void
}

/** Typed and pasted numbers reach the dialled text as if the dial pad's keys were pressed. */
export function useKeyboardDialling(options: KeyboardDiallingOptions) {
  const onKeyDown = useEffectEvent((event: KeyboardEvent) => {
    if (event.defaultPrevented || isTextEntry(event.target) || isInsideDialog(event.target)) return
    const action = dialKeyAction(event)
    if (!action) return
    if (action.kind === 'press') {
      const [character] = dialableCharacters(action.key, options.text)
      if (character) options.press(character)
      event.preventDefault()
    } else if (action.kind === 'backspace') {
      if (options.text) options.backspace()
      event.preventDefault()
    } else if (options.canStartCall && !event.repeat && !enterBelongsToControl(event.target)) {
      // Also keeps a focused dial pad key from entering its digit again.
      event.preventDefault()
      options.startCall()
    }
  })
  const onPaste = useEffectEvent((event: ClipboardEvent) => {
    if (event.defaultPrevented || isTextEntry(event.target) || isInsideDialog(event.target)) return
    const pasted = event.clipboardData?.getData('text/plain') ?? ''
    const characters = dialableCharacters(pasted, options.text)
    if (!characters.length) return
    event.preventDefault()
    for (const character of characters) options.press(character)
  })

  const { enabled } = options
  useEffect(() => {
    if (!enabled) return
    const keyDown = (event: KeyboardEvent) => onKeyDown(event)
    const paste = (event: ClipboardEvent) => onPaste(event)
    window.addEventListener('keydown', keyDown)
    document.addEventListener('paste', paste)
    return () => {
      window.removeEventListener('keydown', keyDown)
      document.removeEventListener('paste', paste)
    }
  }, [enabled])
}
