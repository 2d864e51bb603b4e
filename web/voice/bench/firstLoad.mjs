// The first load of the client and what the voice SDK adds to it (printed, never judged).
// The page loads the scripts and style sheets that index.html names; the provider's SDK is a
// chunk of its own that loads only when a member first enables calling or dials.
//   node voice/bench/firstLoad.mjs [dist]     (from web/, after a build; dist defaults to web/dist)
import { readFileSync, readdirSync } from 'node:fs'
import { dirname, join } from 'node:path'
import process from 'node:process'
import { fileURLToPath } from 'node:url'
import { brotliCompressSync, constants } from 'node:zlib'

const ANCHOR_BYTES = 206_105 + 9_306
// A string only the provider's SDK holds: the name of its call-invite message.
const SDK_MARK = 'verto.invite'

const brotli = (buffer) =>
  brotliCompressSync(buffer, { params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY } }).length
const number = (n) => n.toLocaleString('en-US')

/** Sizes of the first load (everything index.html names) and of the lazy SDK chunk, brotli-compressed. */
export function firstLoadSizes(dist) {
  const html = readFileSync(join(dist, 'index.html'), 'utf8')
  const named = [...html.matchAll(/(?:src|href)="\/?(assets\/[^"?]+\.(?:js|css))(?:\?[^"]*)?"/g)].map((match) => match[1])
  const firstLoad = [...new Set(named)]
  const firstBytes = firstLoad.reduce((sum, file) => sum + brotli(readFileSync(join(dist, file))), 0)
  const chunks = readdirSync(join(dist, 'assets')).filter((name) => name.endsWith('.js') && !firstLoad.includes(`assets/${name}`))
  const sdkChunks = chunks.filter((name) => readFileSync(join(dist, 'assets', name), 'utf8').includes(SDK_MARK))
  const sdkInFirstLoad = firstLoad.some((file) => file.endsWith('.js') && readFileSync(join(dist, file), 'utf8').includes(SDK_MARK))
  const sdkBytes = sdkChunks.reduce((sum, name) => sum + brotli(readFileSync(join(dist, 'assets', name))), 0)
  return { firstLoad, firstBytes, sdkChunks, sdkBytes, sdkInFirstLoad }
}

export function firstLoadLine(dist) {
  const { firstLoad, firstBytes, sdkChunks, sdkBytes, sdkInFirstLoad } = firstLoadSizes(dist)
  const growth = firstBytes - ANCHOR_BYTES
  const sdk = sdkInFirstLoad
    ? 'the voice SDK is IN the first load'
    : `voice SDK lazy: ${sdkChunks.length} chunk(s), brotli ${number(sdkBytes)} bytes, loaded on the first Enable calling or dial`
  return `web: first load (${firstLoad.map((file) => file.replace('assets/', '')).join(' + ')}) brotli ${number(firstBytes)} bytes, ${growth >= 0 ? '+' : ''}${number(growth)} against the anchors; ${sdk}`
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dist = process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'dist')
  process.stdout.write(`${firstLoadLine(dist)}\n`)
}
