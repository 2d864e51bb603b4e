import { createHash } from 'node:crypto'
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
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

// Modules the entry imports statically but that the build ships as chunks of their own: the page
// names them beside app.js so the browser fetches and parses them in parallel, not after app.js.
function preloadEntryImports(): Plugin {
  return {
    name: 'orvane-preload-entry-imports',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, { bundle }) {
        const entry = Object.values(bundle ?? {}).find((chunk) => chunk.type === 'chunk' && chunk.isEntry)
        if (!entry || entry.type !== 'chunk' || entry.imports.length === 0) return html
        const links = entry.imports.map((file) => `<link rel="modulepreload" crossorigin href="/${file}">`).join('\n    ')
        // After the page's script, which is requested first; the preloads follow at once.
        return html.replace(/(\s*)(<script type="module"[^>]*><\/script>)/, `$1$2$1${links}`)
      },
    },
  }
}

// The phone numbering plans (a quarter of the client by size, the same from release to release)
// are an entry of their own, so app.js stays small, the browser fetches and parses both at once
// (the page preloads it) and caches keep the data across releases. Taken from the library's JSON
// file rather than its JavaScript copy and emitted as one JSON.parse of a string, which browsers
// read far faster than the same data written as object literals.
const PHONE_METADATA_JSON = fileURLToPath(new URL('./node_modules/libphonenumber-js/metadata.max.json', import.meta.url))

function phoneMetadataAsJson(): Plugin {
  return {
    name: 'orvane-phone-metadata-json',
    enforce: 'pre',
    load(id) {
      if (id !== PHONE_METADATA_JSON) return null
      return { code: `export default JSON.parse(${JSON.stringify(readFileSync(id, 'utf8'))})`, moduleType: 'js' }
    },
  }
}

export default defineConfig({
  plugins: [phoneMetadataAsJson(), react(), tailwindcss(), buildToken(), preloadEntryImports(), staticHeaders()],
  resolve: {
    alias: [{ find: /^libphonenumber-js\/metadata\.max\.json$/, replacement: PHONE_METADATA_JSON }],
  },
  build: {
    // The oldest engines that show the client: Chromium 102 (the Linux host's Qt WebEngine), Edge
    // WebView2 and Safari 15; syntax and style rules they lack are rewritten for them.
    target: ['chrome102', 'edge102', 'safari15'],
    modulePreload: false,
    rollupOptions: {
      input: { app: fileURLToPath(new URL('./index.html', import.meta.url)), 'phone-metadata': PHONE_METADATA_JSON },
      output: {
        entryFileNames: (chunk) => (chunk.name === 'app' ? 'assets/app.js' : 'assets/[name]-[hash].js'),
        chunkFileNames: 'assets/[name]-[hash].js',
        // The phone metadata is a third of the client's code by size and the same from release to
        // release: a chunk of its own keeps app.js small and lets caches keep the data.
        // The page's own style sheet keeps its fixed name; a lazily loaded screen's sheet is named
        // like its chunk and loads with it.
        assetFileNames: (info) =>
          info.names.includes('app.css') ? 'assets/app.css' : 'assets/[name]-[hash][extname]',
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
