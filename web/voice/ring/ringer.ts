// Ring tone and call-waiting beep, made in the page with Web Audio: no sound file to fetch.
import { connectRingOutput, pageRingOutput } from './ringOutput'

const RING_FREQUENCIES = [440, 480]
const RING_LEVEL = 0.12
const RING_ON_S = 2
const RING_PERIOD_S = 6
// The cadence is laid out ahead in the audio clock, so a hidden page's slowed timers cannot break it.
const SCHEDULE_AHEAD_S = 60
const EXTEND_EVERY_MS = 30_000
const BEEP_FREQUENCY = 440
const BEEP_LEVEL = 0.15
const BEEP_S = 0.3

type AudioContextClass = typeof AudioContext

function audioContextClass(): AudioContextClass | undefined {
  if (typeof window === 'undefined') return undefined
  return window.AudioContext ?? (window as unknown as { webkitAudioContext?: AudioContextClass }).webkitAudioContext
}

export interface Ringer {
  /** Readies the audio while the member's gesture lasts, so that a later ring may sound. */
  prime(): void
  startRing(): void
  stopRing(): void
  beep(): void
}

/** `ringOutput`: the device the ring plays on, read each time it starts ("default" is the system's). */
export function createRinger(ringOutput: () => string = pageRingOutput): Ringer {
  let context: AudioContext | null = null
  let ring: {
    oscillators: OscillatorNode[]
    gain: GainNode
    release: () => void
    timer: ReturnType<typeof setInterval>
    scheduledUntil: number
  } | null = null
  // A running context keeps the audio output open and its rendering thread awake all day, even
  // silent: between sounds it rests. Once the member's gesture has let it start, it may resume.
  let resting = false
  let waking: Promise<void> = Promise.resolve()
  let beeping = 0

  function audio(): AudioContext | null {
    if (!context) {
      const Context = audioContextClass()
      if (!Context) return null
      try {
        context = new Context()
      } catch {
        return null
      }
    }
    // A rest still under way is undone too: the context takes the two in the order asked.
    if (context.state === 'suspended' || resting) {
      resting = false
      waking = context.resume().catch(() => undefined)
    }
    return context
  }

  function rest() {
    if (!context || ring || beeping > 0 || context.state !== 'running') return
    resting = true
    void context.suspend().catch(() => undefined)
  }

  function scheduleCadence(gain: GainNode, from: number, until: number): number {
    let start = from
    while (start < until) {
      gain.gain.setValueAtTime(RING_LEVEL, start)
      gain.gain.setValueAtTime(0, start + RING_ON_S)
      start += RING_PERIOD_S
    }
    return start
  }

  return {
    prime() {
      // Started within the gesture, it has done its part: it rests until there is something to play.
      if (audio()) void waking.then(rest)
    },
    startRing() {
      if (ring) return
      const ctx = audio()
      if (!ctx) return
      const gain = ctx.createGain()
      gain.gain.setValueAtTime(0, ctx.currentTime)
      const release = connectRingOutput(ctx, gain, ringOutput())
      const oscillators = RING_FREQUENCIES.map((frequency) => {
        const oscillator = ctx.createOscillator()
        oscillator.frequency.value = frequency
        oscillator.connect(gain)
        oscillator.start()
        return oscillator
      })
      const scheduledUntil = scheduleCadence(gain, ctx.currentTime, ctx.currentTime + SCHEDULE_AHEAD_S)
      const timer = setInterval(() => {
        if (ring) ring.scheduledUntil = scheduleCadence(gain, ring.scheduledUntil, ctx.currentTime + SCHEDULE_AHEAD_S)
      }, EXTEND_EVERY_MS)
      ring = { oscillators, gain, release, timer, scheduledUntil }
    },
    stopRing() {
      if (!ring) return
      const { oscillators, release, timer } = ring
      ring = null
      clearInterval(timer)
      for (const oscillator of oscillators) {
        oscillator.stop()
        oscillator.disconnect()
      }
      release()
      rest()
    },
    beep() {
      const ctx = audio()
      if (!ctx) return
      const gain = ctx.createGain()
      gain.gain.setValueAtTime(BEEP_LEVEL, ctx.currentTime)
      gain.connect(ctx.destination)
      const oscillator = ctx.createOscillator()
      oscillator.frequency.value = BEEP_FREQUENCY
      oscillator.connect(gain)
      beeping += 1
      oscillator.onended = () => {
        gain.disconnect()
        beeping -= 1
        rest()
      }
      oscillator.start(ctx.currentTime)
      oscillator.stop(ctx.currentTime + BEEP_S)
    },
  }
}

/** The page's one ringer: the gesture that enables calling readies the same audio that rings later. */
export const pageRinger = createRinger()
