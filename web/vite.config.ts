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
      // Build settings are written into the code only as it is rendered: they count too.
      for (const [name, value] of Object.entries(process.env).filter(([name]) => name.startsWith('VITE_')).sort()) {
        digest.update(`${name}=${value}`).update('\0')
      }
      token = digest.digest('base64url').slice(0, 10)
    },
    // Lazy chunks import shared code from the entry; they must name the very URL the page
    // loaded, or the browser would evaluate a second copy of the client. This runs before chunk
    // names are hashed, so a chunk's name changes with the token it names: a page from an older
    // build never loads a chunk that would pull in a newer client.
    renderChunk(code, chunk) {
      if (chunk.isEntry) return null
      return code.replace(/(["'])\.\/app\.js\1/g, `$1./app.js?v=${token}$1`)
    },
    // Likewise the page's style sheet, which a chunk may list among what it needs (written in only
    // after hashing): the link already in the page must be recognised, not loaded a second time.
    generateBundle: {
      order: 'post',
      handler(_, bundle) {
        for (const chunk of Object.values(bundle)) {
          if (chunk.type !== 'chunk' || chunk.isEntry) continue
          chunk.code = chunk.code.replace(/(["'])assets\/app\.css\1/g, `$1assets/app.css?v=${token}$1`)
        }
      },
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
        // The page's own style sheet keeps its fixed name; a lazily loaded screen's sheet is named
        // like its chunk and loads with it.
        assetFileNames: (info) =>
          info.names.includes('index.css') ? 'assets/app.css' : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./test-setup.ts'],
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
    restoreMocks: true,
    // A file's first test also pays for importing its screen; on a loaded two-core machine that
    // alone can pass the default 5 s.
    testTimeout: 20_000,
  },
})
