// The relay double behind a real TLS WebSocket server on loopback, for engines that Playwright
// does not drive (the desktop host's own Chromium). The page's socket reaches this server through
// a small proxy beside it that tunnels only the relay host (`--proxy-server`; Chromium sends
// nothing on loopback through a proxy), and the engine accepts the certificate made here by its
// public key (`--ignore-certificate-errors-spki-list`). A proxy rather than host rules: Chromium
// reads `MAP host target` with spaces, and QTWEBENGINE_CHROMIUM_FLAGS cannot carry a space.
// The double's protocol stays in index.mjs; this file only supplies the transport it is handed by
// Playwright elsewhere (a `routeWebSocket` whose sockets have onMessage, onClose, send, close).
import { createHash, X509Certificate } from 'node:crypto'
import { execFile } from 'node:child_process'
import { mkdtemp, readFile, rm } from 'node:fs/promises'
import { createServer as createHttpServer } from 'node:http'
import { createServer } from 'node:https'
import { connect } from 'node:net'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { promisify } from 'node:util'
import { RELAY_HOST, startRelayDouble } from './index.mjs'

const WEBSOCKET_GUID = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11'
const OP = { continuation: 0x0, text: 0x1, binary: 0x2, close: 0x8, ping: 0x9, pong: 0xa }

/**
 * A throwaway certificate for `host` (its subject and only name), made with openssl. Answers
 * the PEM key and certificate, and the base64 SHA-256 of its public key (what Chromium's
 * --ignore-certificate-errors-spki-list takes).
 */
export async function makeCertificate(host) {
  const dir = await mkdtemp(join(tmpdir(), 'relay-cert-'))
  try {
    const [keyFile, certFile] = [join(dir, 'key.pem'), join(dir, 'cert.pem')]
    await promisify(execFile)('openssl', [
      'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
      '-keyout', keyFile, '-out', certFile, '-days', '2', '-subj', `/CN=${host}`,
      '-addext', `subjectAltName=DNS:${host}`,
    ])
    const [key, cert] = await Promise.all([readFile(keyFile, 'utf8'), readFile(certFile, 'utf8')])
    const spki = new X509Certificate(cert).publicKey.export({ type: 'spki', format: 'der' })
    return { key, cert, spki: createHash('sha256').update(spki).digest('base64') }
  } finally {
    await rm(dir, { recursive: true, force: true })
  }
}

function frame(opcode, payload) {
  const length = payload.length
  const head = length < 126 ? Buffer.alloc(2) : length < 65536 ? Buffer.alloc(4) : Buffer.alloc(10)
  head[0] = 0x80 | opcode
  if (length < 126) head[1] = length
  else if (length < 65536) {
    head[1] = 126
    head.writeUInt16BE(length, 2)
  } else {
    head[1] = 127
    head.writeBigUInt64BE(BigInt(length), 2)
  }
  return Buffer.concat([head, payload])
}

/**
 * One server side of an RFC 6455 connection, shaped like Playwright's WebSocketRoute: the
 * client's frames are masked and may be fragmented; ours are not; no extensions are agreed.
 */
function serverSocket(url, socket) {
  const messageHandlers = []
  const closeHandlers = []
  let buffered = Buffer.alloc(0)
  let pieces = []
  let pieceOpcode = OP.text
  let closed = false

  function ended(code, reason) {
    if (closed) return
    closed = true
    for (const handler of closeHandlers) handler(code, reason)
  }

  function readFrames() {
    for (;;) {
      if (buffered.length < 2) return
      const fin = (buffered[0] & 0x80) !== 0
      const opcode = buffered[0] & 0x0f
      const masked = (buffered[1] & 0x80) !== 0
      let length = buffered[1] & 0x7f
      let offset = 2
      if (length === 126) {
        if (buffered.length < 4) return
        length = buffered.readUInt16BE(2)
        offset = 4
      } else if (length === 127) {
        if (buffered.length < 10) return
        length = Number(buffered.readBigUInt64BE(2))
        offset = 10
      }
      if (!masked) {
        // A client must mask every frame (RFC 6455, 5.1): fail the connection.
        socket.destroy()
        return
      }
      if (buffered.length < offset + 4 + length) return
      const mask = buffered.subarray(offset, offset + 4)
      const payload = Buffer.from(buffered.subarray(offset + 4, offset + 4 + length))
      for (let i = 0; i < payload.length; i += 1) payload[i] ^= mask[i % 4]
      buffered = buffered.subarray(offset + 4 + length)
      onFrame(fin, opcode, payload)
    }
  }

  function onFrame(fin, opcode, payload) {
    if (opcode === OP.ping) return socket.write(frame(OP.pong, payload))
    if (opcode === OP.pong) return
    if (opcode === OP.close) {
      const code = payload.length >= 2 ? payload.readUInt16BE(0) : 1005
      if (!closed) socket.end(frame(OP.close, payload.subarray(0, 2)))
      return ended(code, payload.subarray(2).toString('utf8'))
    }
    if (opcode !== OP.continuation) pieceOpcode = opcode
    pieces.push(payload)
    if (!fin) return
    const whole = Buffer.concat(pieces)
    pieces = []
    const message = pieceOpcode === OP.text ? whole.toString('utf8') : whole
    for (const handler of messageHandlers) handler(message)
  }

  socket.on('data', (chunk) => {
    buffered = Buffer.concat([buffered, chunk])
    readFrames()
  })
  socket.on('close', () => ended(1006, ''))
  socket.on('error', () => socket.destroy())

  return {
    url: () => url,
    onMessage: (handler) => messageHandlers.push(handler),
    onClose: (handler) => closeHandlers.push(handler),
    send(message) {
      if (closed) return
      const text = typeof message === 'string'
      socket.write(frame(text ? OP.text : OP.binary, text ? Buffer.from(message, 'utf8') : Buffer.from(message)))
    },
    /** 1006 is no code to send: it drops the connection without a closing handshake. */
    close({ code = 1000, reason = '' } = {}) {
      if (closed) return
      if (code === 1006) {
        socket.destroy()
        return
      }
      const payload = Buffer.alloc(2 + Buffer.byteLength(reason))
      payload.writeUInt16BE(code, 0)
      payload.write(reason, 2)
      socket.write(frame(OP.close, payload))
      socket.end()
      ended(code, reason)
    },
  }
}

/** An HTTP proxy on 127.0.0.1 that tunnels `host`:443 to `port` on loopback and refuses the rest. */
async function startTunnel(host, port, connections) {
  const proxy = createHttpServer((req, res) => res.writeHead(403).end())
  proxy.on('connection', (socket) => {
    connections.add(socket)
    socket.on('close', () => connections.delete(socket))
  })
  proxy.on('connect', (req, client, head) => {
    if (req.url !== `${host}:443`) {
      client.end('HTTP/1.1 403 Forbidden\r\nConnection: close\r\n\r\n')
      return
    }
    const upstream = connect(port, '127.0.0.1', () => {
      client.write('HTTP/1.1 200 Connection Established\r\n\r\n')
      if (head?.length) upstream.write(head)
      upstream.pipe(client)
      client.pipe(upstream)
    })
    connections.add(upstream)
    upstream.on('close', () => {
      connections.delete(upstream)
      client.destroy()
    })
    upstream.on('error', () => client.destroy())
    client.on('error', () => upstream.destroy())
    client.on('close', () => upstream.destroy())
  })
  await new Promise((resolve, reject) => {
    proxy.once('error', reject)
    proxy.listen(0, '127.0.0.1', resolve)
  })
  return proxy
}

/**
 * Starts the relay double (index.mjs) behind a TLS WebSocket server on 127.0.0.1, with a fresh
 * certificate for the relay host, and the proxy that leads the relay host there. Answers
 * `{ relay, host, port, proxyPort, spki, close() }`; `options` go to `startRelayDouble`.
 */
export async function startTlsRelayDouble({ host = RELAY_HOST, ...options } = {}) {
  const { key, cert, spki } = await makeCertificate(host)
  const routes = []
  const connections = new Set()
  const server = createServer({ key, cert }, (req, res) => {
    res.writeHead(426, { 'Content-Type': 'text/plain' }).end('a WebSocket is expected here\n')
  })
  server.on('connection', (socket) => {
    connections.add(socket)
    socket.on('close', () => connections.delete(socket))
  })
  server.on('upgrade', (req, socket, head) => {
    const url = new URL(req.url, `wss://${req.headers.host ?? host}`)
    const route = routes.find(([match]) => match(url))
    const key = req.headers['sec-websocket-key']
    if (!route || !key || req.headers.upgrade?.toLowerCase() !== 'websocket') {
      socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n')
      return
    }
    const accept = createHash('sha1').update(key + WEBSOCKET_GUID).digest('base64')
    socket.setNoDelay(true)
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`)
    const ws = serverSocket(url.href, socket)
    route[1](ws)
    if (head?.length) socket.emit('data', head)
  })
  await new Promise((resolve, reject) => {
    server.once('error', reject)
    server.listen(0, '127.0.0.1', resolve)
  })
  const tunnel = await startTunnel(host, server.address().port, connections)
  // What Playwright's browser context offers the double: its socket routes.
  const transport = {
    async routeWebSocket(match, handler) {
      routes.push([match, handler])
    },
  }
  const relay = await startRelayDouble(transport, { host, ...options })
  return {
    relay,
    host,
    port: server.address().port,
    proxyPort: tunnel.address().port,
    spki,
    async close() {
      for (const socket of connections) socket.destroy()
      await Promise.all([server, tunnel].map((s) => new Promise((resolve) => s.close(resolve))))
    },
  }
}
