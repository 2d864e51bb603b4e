// Seeded random inputs for the readers' generator tests: the same seed gives the same inputs on
// every machine, so a failure names an input that can be replayed.

/** How many inputs each generator tries; `make fuzz` raises it. */
export const FUZZ_RUNS = Number(process.env.ORVANE_FUZZ_RUNS ?? 3000)
export const FUZZ_SEED = Number(process.env.ORVANE_FUZZ_SEED ?? 20261216)

export interface Random {
  /** A whole number in [0, below). */
  int(below: number): number
  pick<T>(items: readonly T[]): T
  /** Text of up to `maxLength` characters drawn from `alphabet` (any code point when omitted). */
  text(maxLength: number, alphabet?: string): string
}

export function seededRandom(seed: number): Random {
  // mulberry32: small, fast and good enough to spread inputs.
  let state = seed >>> 0
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
  const int = (below: number) => Math.floor(next() * below)
  const codePoint = () => {
    // Mostly ASCII, then the rest of the basic plane, lone surrogates and astral characters.
    const kind = int(10)
    if (kind < 6) return String.fromCharCode(int(128))
    if (kind < 8) return String.fromCharCode(int(0x10000))
    return String.fromCodePoint(0x10000 + int(0x100000))
  }
  const alphabetChars = (alphabet: string) => [...alphabet]
  return {
    int,
    pick: (items) => items[int(items.length)],
    text(maxLength, alphabet) {
      const chars = alphabet === undefined ? undefined : alphabetChars(alphabet)
      let out = ''
      for (let length = int(maxLength + 1); length > 0; length--) out += chars ? chars[int(chars.length)] : codePoint()
      return out
    },
  }
}

/** Reports the figures under `make fuzz`, where ORVANE_FUZZ_RUNS is set; silent in `make test`. */
export function reportInputs(reader: string, inputs: number): void {
  if (process.env.ORVANE_FUZZ_RUNS !== undefined) console.info(`${reader}: ${inputs} inputs (seed ${FUZZ_SEED}), no failure`)
}
