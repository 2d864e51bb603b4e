import { describe, expect, it } from 'vitest'
import { NO_MICROPHONE, NO_WEBRTC, callingUnsupportedReason } from './callingSupport'

class PeerConnection {}
const microphone = { mediaDevices: { getUserMedia: () => Promise.resolve() } }

describe('calling support', () => {
  it.each([
    ['WebRTC and a microphone request', { RTCPeerConnection: PeerConnection, navigator: microphone }, ''],
    ['no RTCPeerConnection', { navigator: microphone }, NO_WEBRTC],
    ['an RTCPeerConnection that is not a constructor', { RTCPeerConnection: {}, navigator: microphone }, NO_WEBRTC],
    ['no media devices', { RTCPeerConnection: PeerConnection, navigator: {} }, NO_MICROPHONE],
    ['media devices without getUserMedia', { RTCPeerConnection: PeerConnection, navigator: { mediaDevices: {} } }, NO_MICROPHONE],
    ['neither', { navigator: {} }, NO_WEBRTC],
    ['no window at all', undefined, NO_WEBRTC],
  ])('with %s', (_case, page, reason) => {
    expect(callingUnsupportedReason(page)).toBe(reason)
  })
})
