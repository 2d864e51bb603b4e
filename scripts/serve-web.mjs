// `make run` without a display: serves the web build on loopback the way the static web host
// does (the same server as the end-to-end suite, so deep links and headers follow the build's own
// _redirects and _headers).
import { resolve } from 'node:path'
import { startStaticServer } from '../web/e2e/static-server.mjs'

const [root = 'web/dist', port = '4173'] = process.argv.slice(2)
await startStaticServer({ root: resolve(root), port: Number(port) })
