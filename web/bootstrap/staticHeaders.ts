import type { Plugin } from 'vite'

// The static host's response-header rules. The API origin is a build setting, so the
// file is written per build rather than kept in public/.

const DEFAULT_API_ORIGIN = 'https://api.orvane.example'
/** The voice provider's relay: its standard endpoint and the per-region hosts under the domain. */
const VOICE_RELAY = ['wss://relay.signalwire.com', 'wss://*.signalwire.com']

export function contentSecurityPolicy(apiOrigin: string): string {
  return [
    "default-src 'self'",
    "base-uri 'self'",
    "object-src 'none'",
    "frame-ancestors 'none'",
    "form-action 'self'",
    "img-src 'self' data:",
    // One small font subset is embedded in the style sheet as a data: URL.
    "font-src 'self' data:",
    "style-src 'self' 'unsafe-inline'",
    "script-src 'self'",
    ["connect-src 'self'", apiOrigin, ...VOICE_RELAY].join(' '),
    "manifest-src 'self'",
    "media-src 'self' blob:",
    "worker-src 'self' blob:",
  ].join('; ')
}

export function headersFile(apiOrigin: string): string {
  const rule = (path: string, headers: [string, string][]) =>
    [path, ...headers.map(([name, value]) => `  ${name}: ${value}`)].join('\n')
  return (
    [
      rule('/*', [
        ['X-Content-Type-Options', 'nosniff'],
        ['Referrer-Policy', 'strict-origin-when-cross-origin'],
        ['Permissions-Policy', 'camera=(), geolocation=(), microphone=(self)'],
        ['Content-Security-Policy', contentSecurityPolicy(apiOrigin)],
      ]),
      rule('/assets/*', [['Cache-Control', 'no-cache, must-revalidate']]),
      rule('/sw.js', [['Cache-Control', 'no-cache']]),
    ].join('\n') + '\n'
  )
}

/** Emits `_headers` beside the page, with the API origin of this build in its policy. */
export function staticHeaders(): Plugin {
  let apiOrigin = DEFAULT_API_ORIGIN
  return {
    name: 'orvane-static-headers',
    apply: 'build',
    configResolved(config) {
      const configured = (config.env.VITE_API_ORIGIN as string | undefined) ?? DEFAULT_API_ORIGIN
      apiOrigin = configured.replace(/\/+$/, '')
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: '_headers', source: headersFile(apiOrigin) })
    },
  }
}
