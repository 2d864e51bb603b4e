import { ringOutputChoice, ringOutputDevice } from '../engine/devices'
import { DEFAULT_OUTPUT, localSpeakerChoice } from '../speaker/speakerChoice'

/** The output the ring should play on now: the member's choice for the ring, or the call's speaker. */
export function pageRingOutput(): string {
  return ringOutputDevice(ringOutputChoice.read(), localSpeakerChoice.read())
}

interface SinkElement {
  srcObject: MediaProvider | null
  setSinkId(sinkId: string): Promise<void>
  play(): Promise<void>
  pause(): void
}

function sinkElement(): SinkElement | null {
  if (typeof Audio === 'undefined' || !('setSinkId' in HTMLMediaElement.prototype)) return null
  return new Audio() as unknown as SinkElement
}

/**
 * Plays `node` on `deviceId`. The audio graph itself plays on the system's default output, so
 * another device gets the graph's sound through an audio element of its own whose sink is set;
 * an output that cannot be chosen (gone, refused, or a browser without sinks) rings on the default.
 * Answers the function that silences and lets go of the output.
 */
export function connectRingOutput(ctx: AudioContext, node: AudioNode, deviceId: string, makeElement = sinkElement): () => void {
  const onDefault = () => {
    node.connect(ctx.destination)
    return () => node.disconnect()
  }
  if (deviceId === DEFAULT_OUTPUT || typeof ctx.createMediaStreamDestination !== 'function') return onDefault()
  const element = makeElement()
  if (!element) return onDefault()
  const stream = ctx.createMediaStreamDestination()
  node.connect(stream)
  element.srcObject = stream.stream
  let released = false
  element
    .setSinkId(deviceId)
    .then(() => (released ? undefined : element.play()))
    .catch(() => {
      if (released) return
      node.disconnect()
      node.connect(ctx.destination)
    })
  return () => {
    released = true
    element.pause()
    element.srcObject = null
    node.disconnect()
  }
}
