import { describe, expect, it } from 'vitest'
import { createEventFramer } from '../api/eventFramer'
import { FUZZ_RUNS, FUZZ_SEED, reportInputs, seededRandom, type Random } from './random'

const encoder = new TextEncoder()

/** The bytes cut at random places into chunks, empty chunks included. */
function chunked(random: Random, bytes: Uint8Array): Uint8Array[] {
  const chunks: Uint8Array[] = []
  let at = 0
  while (at < bytes.length) {
    const size = random.int(random.pick([2, 8, 64]))
    chunks.push(bytes.subarray(at, at + size))
    at += size
  }
  return chunks
}

function frame(chunks: Uint8Array[]): string[] {
  const framer = createEventFramer()
  return chunks.flatMap((chunk) => framer.push(chunk))
}

function randomEvent(random: Random): unknown {
  return { type: random.pick(['message.created', 'call.updated', 'x']), id: random.int(1e9), body: random.text(40) }
}

describe('event-stream framer under generated streams', () => {
  it('gives every event of a well-formed stream, in order, however its bytes are split', () => {
    const random = seededRandom(FUZZ_SEED)
    for (let run = 0; run < FUZZ_RUNS; run++) {
      const events = Array.from({ length: random.int(6) }, () => JSON.stringify(randomEvent(random)))
      // Other fields and comment lines around the data line, as a server may send them.
      const text = events
        .map((data) => `${random.pick(['', 'event: update\n', ': keep-alive\n', 'id: 7\n'])}data: ${data}\n${random.pick(['', 'retry: 5\n'])}\n`)
        .join('')
      const bytes = encoder.encode(text + random.pick(['', ': keep-alive\n\n', 'data: {"cut":']))
      const got = frame(chunked(random, bytes))
      expect(got, `run ${run}: ${JSON.stringify(text)}`).toEqual(events)
      expect(got.map((data) => JSON.parse(data) as unknown)).toEqual(events.map((data) => JSON.parse(data) as unknown))
    }
    reportInputs('event-stream framer, well-formed streams', FUZZ_RUNS)
  })

  it('never throws on arbitrary bytes and frames them the same whole or in any chunks', () => {
    const random = seededRandom(FUZZ_SEED + 1)
    const pieces = ['data: ', '\n', '\n\n', 'data: {}', '\r\n', 'é', '€', '😀']
    for (let run = 0; run < FUZZ_RUNS; run++) {
      const parts: Uint8Array[] = []
      for (let n = random.int(12); n > 0; n--) {
        parts.push(
          random.int(2) === 0
            ? encoder.encode(random.pick(pieces) + random.text(6))
            : Uint8Array.from({ length: random.int(8) }, () => random.int(256)),
        )
      }
      const bytes = Uint8Array.from(parts.flatMap((part) => [...part]))
      const whole = frame([bytes])
      expect(frame(chunked(random, bytes)), `run ${run}: ${[...bytes].join(',')}`).toEqual(whole)
      expect(frame([...bytes].map((byte) => Uint8Array.of(byte)))).toEqual(whole)
    }
    reportInputs('event-stream framer, arbitrary bytes', FUZZ_RUNS)
  })
})
