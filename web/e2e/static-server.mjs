// Serves a production build the way the static web host does: files as they are, the
// response headers of the build's own `_headers`, the rewrites of its `_redirects`, and
// the not-found page with status 404 for anything else. Loopback only.
import { createServer } from 'node:http'
import { readFile, stat } from 'node:fs/promises'
import { extname, join, normalize, sep } from 'node:path'
import { listenOnLoopback } from './loopback.mjs'

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.exe': 'application/octet-stream',
}
/** The host's rule files configure it; they are never served themselves. */
const RULE_FILES = new Set(['/_headers', '/_redirects'])

/** A rule path with an optional trailing `*` that matches the rest of the path. */
function matches(pattern, path) {
  return pattern.endsWith('*') ? path.startsWith(pattern.slice(0, -1)) : pattern === path
}

export function parseHeaders(text) {
  const rules = []
  for (const line of text.split('\n')) {
    if (!line.trim() || line.trimStart().startsWith('#')) continue
    if (!/^\s/.test(line)) rules.push({ pattern: line.trim(), headers: [] })
    else {
      const colon = line.indexOf(':')
      rules.at(-1)?.headers.push([line.slice(0, colon).trim(), line.slice(colon + 1).trim()])
    }
  }
  return rules
}

export function parseRedirects(text) {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => {
      const [from, to, status = '301'] = line.split(/\s+/)
      return { from, to, status: Number(status) }
    })
}

async function readOptional(path) {
  try {
    return await readFile(path, 'utf8')
  } catch {
    return ''
  }
}

async function fileAt(root, path) {
  const full = normalize(join(root, path))
  if (full !== root && !full.startsWith(root + sep)) return null
  try {
    return (await stat(full)).isFile() ? full : null
  } catch {
    return null
  }
}

export async function startStaticServer({ root, host = '127.0.0.1', port = 0 }) {
  root = normalize(root)
  const headerRules = parseHeaders(await readOptional(join(root, '_headers')))
  const redirects = parseRedirects(await readOptional(join(root, '_redirects')))

  async function resolve(path) {
    if (RULE_FILES.has(path)) return { status: 404, file: await fileAt(root, '/404.html') }
    const direct = path === '/' ? await fileAt(root, '/index.html') : await fileAt(root, path)
    if (direct) return { status: 200, file: direct }
    for (const rule of redirects) {
      if (!matches(rule.from, path)) continue
      if (rule.status === 200) return { status: 200, file: await fileAt(root, rule.to) }
      return { status: rule.status, location: rule.to }
    }
    return { status: 404, file: await fileAt(root, '/404.html') }
  }

  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://static.invalid')
      let path
      try {
        path = decodeURIComponent(url.pathname)
      } catch {
        path = url.pathname
      }
      for (const rule of headerRules) {
        if (matches(rule.pattern, url.pathname)) for (const [name, value] of rule.headers) res.setHeader(name, value)
      }
      const answer = await resolve(path)
      if (answer.location) return res.writeHead(answer.status, { Location: answer.location }).end()
      if (!answer.file) return res.writeHead(answer.status, { 'Content-Type': 'text/plain' }).end('Not found')
      const body = await readFile(answer.file)
      res.writeHead(answer.status, { 'Content-Type': TYPES[extname(answer.file)] ?? 'application/octet-stream', 'Content-Length': body.length })
      res.end(req.method === 'HEAD' ? undefined : body)
    } catch (error) {
      res.writeHead(500, { 'Content-Type': 'text/plain' }).end(String(error))
    }
  })
  return listenOnLoopback(server, { host, port })
}
