// The last resort when rendering fails: plain markup written straight into the page,
// independent of React and of the style sheet.

const entities: Record<string, string> = { '<': '&lt;', '>': '&gt;', '&': '&amp;' }

/** One pass over the text, so an ampersand that an escape produced is never escaped again. */
export function escapeMarkup(text: string): string {
  return text.replace(/[<>&]/g, (c) => entities[c])
}

export function fatalErrorText(error: unknown): string {
  const { stack, message } = (typeof error === 'object' && error !== null ? error : {}) as { stack?: unknown; message?: unknown }
  if (typeof stack === 'string' && stack) return stack
  if (typeof message === 'string' && message) return message
  return String(error)
}

export function showFatalError(error: unknown): void {
  const root = document.getElementById('root')
  if (!root) return
  root.innerHTML =
    '<main style="min-height:100vh;background:#0a0d0b;color:#f5fff9;padding:24px;font-family:ui-monospace,Consolas,monospace">' +
    '<h1 style="color:#37ff8b;font-size:20px;margin:0 0 12px">Orvane crashed</h1>' +
    '<pre tabindex="0" style="white-space:pre-wrap;background:#121814;border:1px solid #26332c;border-radius:12px;padding:16px;overflow:auto">' +
    escapeMarkup(fatalErrorText(error)) +
    '</pre></main>'
}
