import { afterEach, describe, expect, it, vi } from 'vitest'
import { RING_OUTPUT_KEY } from '../engine/devices'
import { SPEAKER_CHOICE_KEY } from '../speaker/speakerChoice'
import { connectRingOutput, pageRingOutput } from './ringOutput'

function graph() {
  const destination = { name: 'speakers' }
  const streamDestination = { name: 'stream', stream: { id: 'ring-stream' } as unknown as MediaStream }
  const connections: unknown[] = []
  const node = {
    connect: vi.fn((to: unknown) => void connections.push(to)),
    disconnect: vi.fn(() => void connections.splice(0)),
  }
  const ctx = { destination, createMediaStreamDestination: vi.fn(() => streamDestination) }
  return { ctx: ctx as unknown as AudioContext, node: node as unknown as AudioNode, connections, destination, streamDestination }
}

function element(sinkResult: Promise<void> = Promise.resolve()) {
  return {
    srcObject: null as MediaProvider | null,
    setSinkId: vi.fn(() => sinkResult),
    play: vi.fn(async () => undefined),
    pause: vi.fn(),
  }
}

afterEach(() => localStorage.clear())

describe('where the ring plays', () => {
  it.each([
    ['nothing chosen', {}, 'default'],
    ['"Same as the call", the call on headphones', { [SPEAKER_CHOICE_KEY]: 'headphones' }, 'headphones'],
    ['a ring output of its own', { [RING_OUTPUT_KEY]: 'desk-speakers', [SPEAKER_CHOICE_KEY]: 'headphones' }, 'desk-speakers'],
  ])('%s', (_case, stored: Record<string, string>, expected) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value)
    expect(pageRingOutput()).toBe(expected)
  })

  it('plays the default output through the audio graph itself, with no element', () => {
    const { ctx, node, connections, destination } = graph()
    const make = vi.fn(() => element())
    const release = connectRingOutput(ctx, node, 'default', make)
    expect(connections).toEqual([destination])
    expect(make).not.toHaveBeenCalled()
    release()
    expect(connections).toEqual([])
  })

  it('sends a chosen output through an element of its own, silenced when released', async () => {
    const { ctx, node, connections, streamDestination } = graph()
    const sink = element()
    const release = connectRingOutput(ctx, node, 'desk-speakers', () => sink)
    expect(connections).toEqual([streamDestination])
    expect(sink.srcObject).toBe(streamDestination.stream)
    expect(sink.setSinkId).toHaveBeenCalledWith('desk-speakers')
    await vi.waitFor(() => expect(sink.play).toHaveBeenCalled())
    release()
    expect(sink.pause).toHaveBeenCalled()
    expect(sink.srcObject).toBeNull()
    expect(connections).toEqual([])
  })

  it.each([
    ['an output the browser refuses', () => element(Promise.reject(new DOMException('Requested device not found', 'NotFoundError')))],
    ['a browser without output choice', () => null],
  ])('rings on the default for %s', async (_case, make) => {
    const { ctx, node, connections, destination } = graph()
    connectRingOutput(ctx, node, 'gone', make)
    await vi.waitFor(() => expect(connections).toEqual([destination]))
  })
})
