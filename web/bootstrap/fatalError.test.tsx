import { describe, expect, it, vi } from 'vitest'
import { render } from '@testing-library/react'
import { ErrorBoundary } from './ErrorBoundary'
import { escapeMarkup, fatalErrorText, showFatalError } from './fatalError'

describe('fatal-error page', () => {
  it.each([
    ['<script>alert(1)</script>', '&lt;script&gt;alert(1)&lt;/script&gt;'],
    ['&lt;', '&amp;lt;'],
    ['a > b & c', 'a &gt; b &amp; c'],
    ['plain', 'plain'],
  ])('escapes %j in one pass', (text, escaped) => {
    expect(escapeMarkup(text)).toBe(escaped)
  })

  it('prefers the stack, then the message, then the value itself', () => {
    const withStack = new Error('boom')
    expect(fatalErrorText(withStack)).toBe(withStack.stack)
    expect(fatalErrorText({ message: 'only a message' })).toBe('only a message')
    expect(fatalErrorText(42)).toBe('42')
  })

  it('does nothing without the root element', () => {
    document.body.innerHTML = '<div id="elsewhere">kept</div>'
    showFatalError(new Error('x'))
    expect(document.body.innerHTML).toBe('<div id="elsewhere">kept</div>')
  })

  it('replaces the interface with the page, showing markup in the error as text', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const root = document.createElement('div')
    root.id = 'root'
    document.body.append(root)
    function Broken(): never {
      throw new Error('<img src=x onerror="window.__owned=1"> &lt;')
    }
    render(<ErrorBoundary><Broken /></ErrorBoundary>, { container: root })
    expect(root.querySelector('h1')?.textContent).toBe('Orvane crashed')
    const shown = root.querySelector('pre')?.textContent ?? ''
    expect(shown).toContain('<img src=x onerror="window.__owned=1"> &lt;')
    expect(root.querySelector('img')).toBeNull()
    root.remove()
  })
})
