import { defineConfig } from 'vitest/config'
import type { Plugin } from 'vite'
import react from '@vitejs/plugin-react'
import tailwindcss from '@tailwindcss/vite'
import { staticHeaders } from './bootstrap/staticHeaders.js'

// The page refers to app.js and app.css by fixed names; a build token in the query
// makes every build's files fresh for caches that keep the old ones.
function buildToken(): Plugin {
  const token = Date.now().toString(36)
  return {
    name: 'orvane-build-token',
    apply: 'build',
    // Lazy chunks import shared code from the entry; they must name the very URL the page
    // loaded, or the browser would evaluate a second copy of the client. Likewise the page's
    // style sheet, which a chunk may list among what it needs: the link already in the page must
    // be recognised, not loaded a second time.
    generateBundle: {
      order: 'post',
      handler(_, bundle) {
        for (const chunk of Object.values(bundle)) {
          if (chunk.type !== 'chunk' || chunk.isEntry) continue
          chunk.code = chunk.code
            .replace(/(["'])\.\/app\.js\1/g, `$1./app.js?v=${token}$1`)
            .replace(/(["'])assets\/app\.css\1/g, `$1assets/app.css?v=${token}$1`)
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
  },
})
