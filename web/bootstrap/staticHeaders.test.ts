import { describe, expect, it } from 'vitest'
import { headersFile } from './staticHeaders'

function rules(text: string): Record<string, Record<string, string>> {
  const parsed: Record<string, Record<string, string>> = {}
  let current: Record<string, string> = {}
  for (const line of text.split('\n').filter(Boolean)) {
    if (!line.startsWith(' ')) parsed[line] = current = {}
    else {
      const [name, ...value] = line.trim().split(': ')
      current[name] = value.join(': ')
    }
  }
  return parsed
}

describe('static host headers', () => {
  const parsed = rules(headersFile('http://127.0.0.1:4100'))

  it('lets the page reach only itself, the API origin and the voice relay', () => {
    const csp = parsed['/*']['Content-Security-Policy'].split('; ')
    expect(csp).toContain("connect-src 'self' http://127.0.0.1:4100 wss://relay.signalwire.com wss://*.signalwire.com")
    expect(csp).toContain("script-src 'self'")
    expect(csp).toContain("frame-ancestors 'none'")
    // The style sheet carries one font subset inline.
    expect(csp).toContain("font-src 'self' data:")
  })
})
