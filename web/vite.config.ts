import { createHash } from 'node:crypto'
import { defineConfig } from 'vitest/config'
import type { Plugin } from 'vite'
import react from '@vitejs/plugin-react'
import tailwindcss from '@tailwindcss/vite'
import { staticHeaders } from './bootstrap/staticHeaders.js'

// The page refers to app.js and app.css by fixed names; a build token in the query
// makes every build's files fresh for caches that keep the old ones. The token is a digest of
// everything the build compiled, so a build of unchanged content repeats it, and with it the
// names of the lazy chunks that name it: a page left open across a release whose client did
// not change still finds every chunk it may load.
function buildToken(): Plugin {
  let token = ''
  return {
    name: 'orvane-build-token',
    apply: 'build',
    renderStart() {
      const digest = createHash('sha256')
      const root = process.cwd()
      for (const id of [...this.getModuleIds()].sort()) {
        digest.update(id.split(root).join('')).update('\0')
        digest.update(this.getModuleInfo(id)?.code ?? '').update('\0')
      }
      token = digest.digest('base64url').slice(0, 10)
    },
    // Lazy chunks import shared code from the entry; they must name the very URL the page
    // loaded, or the browser would evaluate a second copy of the client.
    renderChunk(code, chunk) {
      if (chunk.isEntry) return null
      return code.replace(/(["'])\.\/app\.js\1/g, `$1./app.js?v=${token}$1`)
    },
    transformIndexHtml: {
      order: 'post',
      handler: (html) => html.replace(/(\/assets\/app\.(?:js|css))"/g, `$1?v=${token}"`),
    },
  }
}

export default defineConfig({
  plugins: [react(), tailwindcss(), buildToken(), staticHeaders()],
  build: {
    target: 'es2022',
    modulePreload: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/app.js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: (info) =>
          info.names.some((n) => n.endsWith('.css')) ? 'assets/app.css' : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./test-setup.ts'],
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
    restoreMocks: true,
  },
})
