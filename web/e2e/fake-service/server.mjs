// A fake of the Orvane service on loopback for end-to-end tests: the REST API and the event
// stream from in-memory data, every request recorded, and a control API under /__fake for
// tests to seed data, read what the client sent, script failures and push events.
import { createServer } from 'node:http'
import { listenOnLoopback } from '../loopback.mjs'
import { Refusal, routes } from './api.mjs'
import { defaultState, emptyState, seed } from './state.mjs'

const AUDIO_PATH = /^\/api\/voicemails\/(\d+)\/audio$/

/** A 0.1 s silent 8 kHz mono WAV: enough for an audio element to load and play. */
function silentWav() {
  const samples = 800
  const wav = Buffer.alloc(44 + samples)
  wav.write('RIFF', 0)
  wav.writeUInt32LE(36 + samples, 4)
  wav.write('WAVEfmt ', 8)
  wav.writeUInt32LE(16, 16)
  wav.writeUInt16LE(1, 20)
  wav.writeUInt16LE(1, 22)
  wav.writeUInt32LE(8000, 24)
  wav.writeUInt32LE(8000, 28)
  wav.writeUInt16LE(1, 32)
  wav.writeUInt16LE(8, 34)
  wav.write('data', 36)
  wav.writeUInt32LE(samples, 40)
  wav.fill(128, 44)
  return wav
}

async function readBody(req) {
  const chunks = []
  for await (const chunk of req) chunks.push(chunk)
  const text = Buffer.concat(chunks).toString('utf8')
  if (!text) return undefined
  try {
    return JSON.parse(text)
  } catch {
    return text
  }
}

export async function startFakeService({ host = '127.0.0.1', port = 0 } = {}) {
  let state = defaultState()
  let requests = []
  /** Scripted failures: { method, path, status, detail, times } — path is matched exactly. */
  let failures = []
  const streams = new Set()

  const events = {
    emit(event) {
      for (const res of streams) res.write(`data: ${JSON.stringify(event)}\n\n`)
    },
  }

  const cors = (req, res) => {
    res.setHeader('Access-Control-Allow-Origin', req.headers.origin ?? '*')
    res.setHeader('Access-Control-Allow-Headers', 'Authorization, Content-Type')
    res.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, DELETE, OPTIONS')
    res.setHeader('Access-Control-Max-Age', '0')
  }
  const json = (res, status, body) => {
    res.writeHead(status, { 'Content-Type': 'application/json' })
    res.end(body === undefined ? '' : JSON.stringify(body))
  }

  async function control(req, res, url) {
    const body = await readBody(req)
    const route = `${req.method} ${url.pathname}`
    switch (route) {
      case 'POST /__fake/reset':
        state = body?.empty ? emptyState() : defaultState()
        requests = []
        failures = []
        return json(res, 200, { ok: true })
      case 'POST /__fake/seed':
        return json(res, 200, seed(state, body ?? {}))
      case 'POST /__fake/token': {
        const user = state.users.find((u) => u.username === body?.username)
        if (!user) return json(res, 404, { detail: 'no such user' })
        const token = `tok-${user.id}-seeded-${state.tokens.size + 1}`
        state.tokens.set(token, user.id)
        return json(res, 200, { token })
      }
      case 'GET /__fake/requests':
        // CORS preflights only on request: tests look for what the client itself sent.
        return json(res, 200, { requests: url.searchParams.has('preflights') ? requests : requests.filter((r) => r.method !== 'OPTIONS') })
      case 'DELETE /__fake/requests':
        requests = []
        return json(res, 200, { ok: true })
      case 'POST /__fake/fail':
        failures.push({ times: Infinity, status: 500, ...body })
        return json(res, 200, { ok: true })
      case 'POST /__fake/events':
        events.emit(body)
        return json(res, 200, { delivered: streams.size })
      case 'POST /__fake/call-status':
        // The carrier's view of an outbound call, as `voice.status` then reports it.
        state.callStatus.set(String(body.call_id), { status_source: 'fake', raw_provider_status: body.normalized_status, display_status: '', ...body.status, normalized_status: body.normalized_status })
        return json(res, 200, { ok: true })
      case 'POST /__fake/incoming-status':
        // What `voice.incomingStatus` reports for an offered call (a caller who gave up: ringing false).
        state.incoming.set(String(body.provider_call_id), { ringing: true, normalized_status: 'ringing', display_status: 'Ringing', ...body.status })
        return json(res, 200, { ok: true })
      case 'GET /__fake/state':
        return json(res, 200, { ...state, tokens: Object.fromEntries(state.tokens), callStatus: Object.fromEntries(state.callStatus), incoming: Object.fromEntries(state.incoming) })
      default:
        return json(res, 404, { detail: `unknown control route ${route}` })
    }
  }

  async function api(req, res, url) {
    const body = await readBody(req)
    requests.push({
      method: req.method,
      path: url.pathname,
      search: url.search,
      authorization: req.headers.authorization ?? null,
      contentType: req.headers['content-type'] ?? null,
      body: body ?? null,
    })
    cors(req, res)
    if (req.method === 'OPTIONS') return res.writeHead(204).end()

    const failure = failures.find((f) => f.path === url.pathname && (!f.method || f.method === req.method) && f.times > 0)
    if (failure) {
      failure.times -= 1
      return json(res, failure.status, failure.detail === undefined ? {} : { detail: failure.detail })
    }

    const token = /^Bearer (.+)$/.exec(req.headers.authorization ?? '')?.[1]
    const user = state.users.find((u) => u.id === state.tokens.get(token))

    if (url.pathname === '/api/events' && req.method === 'GET') {
      if (!user) return json(res, 401, { detail: 'Not authenticated' })
      res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' })
      res.write(': connected\n\n')
      streams.add(res)
      // The response, not the request: the request's body was read to its end before this point.
      res.on('close', () => streams.delete(res))
      return
    }
    const audio = AUDIO_PATH.exec(url.pathname)
    if (audio && req.method === 'GET') {
      const found = user && state.voicemails.some((v) => v.id === Number(audio[1]) && v.user_id === user.id)
      if (!found) return json(res, 404, { detail: 'Recording not found' })
      res.writeHead(200, { 'Content-Type': 'audio/wav' })
      return res.end(silentWav())
    }

    for (const [method, pattern, signedIn, handler] of routes) {
      const match = pattern.exec(url.pathname)
      if (!match || method !== req.method) continue
      if (signedIn && !user) return json(res, 401, { detail: 'Not authenticated' })
      try {
        const params = Object.fromEntries(Object.entries(match.groups ?? {}).map(([k, v]) => [k, decodeURIComponent(v)]))
        return json(res, 200, handler({ state, user, body: body ?? {}, params, query: url.searchParams, events }))
      } catch (error) {
        if (error instanceof Refusal) return json(res, error.status, { detail: error.detail })
        return json(res, 500, { detail: String(error?.message ?? error) })
      }
    }
    return json(res, 404, { detail: 'Not found' })
  }

  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://fake.invalid')
    const handle = url.pathname.startsWith('/__fake/') ? control : api
    handle(req, res, url).catch((error) => {
      if (!res.headersSent) json(res, 500, { detail: String(error?.message ?? error) })
    })
  })
  return listenOnLoopback(server, {
    host,
    port,
    beforeClose: () => {
      for (const res of streams) res.end()
    },
  })
}
