// Session descriptions good enough for Chromium's peer connection to accept. No media ever
// flows: the double only has to let the SDK's negotiation complete.
import { randomBytes } from 'node:crypto'

const token = (bytes) => randomBytes(bytes).toString('hex')

function fingerprint() {
  return [...randomBytes(32)].map((b) => b.toString(16).padStart(2, '0').toUpperCase()).join(':')
}

/** The relay's answer to the page's offer: the same media, its own credentials, no candidates. */
export function answerFor(offer) {
  const ufrag = token(4)
  const pwd = token(12)
  return (
    offer
      .split(/\r?\n/)
      .filter((line) => line && !/^a=(candidate|end-of-candidates|ssrc|ssrc-group|msid)[:\b]?/.test(line))
      .map((line) => {
        if (line.startsWith('a=setup:')) return 'a=setup:active'
        if (line.startsWith('a=ice-ufrag:')) return `a=ice-ufrag:${ufrag}`
        if (line.startsWith('a=ice-pwd:')) return `a=ice-pwd:${pwd}`
        if (line.startsWith('a=sendonly')) return 'a=recvonly'
        return line
      })
      .join('\r\n') + '\r\n'
  )
}

/** An audio offer as the relay sends it with an inbound call. */
export function inboundOffer() {
  return (
    [
      'v=0',
      `o=- ${Date.now()} 2 IN IP4 127.0.0.1`,
      's=-',
      't=0 0',
      'a=group:BUNDLE 0',
      'a=msid-semantic: WMS',
      'm=audio 9 UDP/TLS/RTP/SAVPF 111',
      'c=IN IP4 0.0.0.0',
      'a=rtcp:9 IN IP4 0.0.0.0',
      `a=ice-ufrag:${token(4)}`,
      `a=ice-pwd:${token(12)}`,
      'a=ice-options:trickle',
      `a=fingerprint:sha-256 ${fingerprint()}`,
      'a=setup:actpass',
      'a=mid:0',
      'a=sendrecv',
      'a=rtcp-mux',
      'a=rtpmap:111 opus/48000/2',
      'a=fmtp:111 minptime=10;useinbandfec=1',
    ].join('\r\n') + '\r\n'
  )
}
