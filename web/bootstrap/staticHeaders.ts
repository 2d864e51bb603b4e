import type { Plugin } from 'vite'
import policy from './content-security-policy.json'

// The static host's response-header rules. The API origin is a build setting, so the
// file is written per build rather than kept in public/.

const DEFAULT_API_ORIGIN = 'https://api.orvane.example'

/**
 * The content security policy of both halves: the desktop host builds its local origin's policy
 * from the same file (host/CMakeLists.txt), leaving out only what it lists as not at the local
 * origin, with the reason there. `{api}` is the API origin, `{voice}` the voice provider's domain.
 */
export function contentSecurityPolicy(apiOrigin: string): string {
  return policy.directives
    .map(([name, sources]) => `${name} ${sources.replaceAll('{api}', apiOrigin).replaceAll('{voice}', policy.voiceDomain)}`)
    .join('; ')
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
