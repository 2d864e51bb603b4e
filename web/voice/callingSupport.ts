// What a window needs to place and receive calls: WebRTC for the media and a microphone request.
// Some embedded browsers (WebKitGTK builds without WebRTC, for one) have neither; there calling
// is never registered, so the member is not shown a readiness the window cannot keep.

export const NO_WEBRTC = 'This window cannot place or receive calls: it has no WebRTC. Open Orvane in a current browser to call.'
export const NO_MICROPHONE =
  'This window cannot place or receive calls: it offers no microphone access. Open Orvane in a current browser to call.'

interface CallingWindow {
  RTCPeerConnection?: unknown
  navigator?: { mediaDevices?: { getUserMedia?: unknown } }
}

/** Why this window cannot call, or the empty text when it can. */
export function callingUnsupportedReason(page: CallingWindow | undefined = typeof window === 'undefined' ? undefined : window): string {
  if (!page || typeof page.RTCPeerConnection !== 'function') return NO_WEBRTC
  if (typeof page.navigator?.mediaDevices?.getUserMedia !== 'function') return NO_MICROPHONE
  return ''
}
