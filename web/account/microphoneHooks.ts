import { useCallback, useEffect, useEffectEvent, useRef, useState, useSyncExternalStore } from 'react'
import { callAudio, onDeviceChange, pageDevices, type ChoiceStore, type DeviceInfo } from '../voice/engine/devices'
import { DEFAULT_OUTPUT, localSpeakerChoice } from '../voice/speaker/speakerChoice'
import { usePageVisible } from '../core/pageVisibility'

/** A stored device choice as React state. */
export function useChoice(store: ChoiceStore): string {
  return useSyncExternalStore(store.subscribe, store.read)
}

/** The page's devices, read again whenever the browser says they changed; null until first read. */
export function useDevices(): [DeviceInfo[] | null, () => void] {
  const [devices, setDevices] = useState<DeviceInfo[] | null>(null)
  const reads = useRef(0)
  const refresh = useCallback(() => {
    const read = ++reads.current
    pageDevices()
      .then((listed) => {
        // Only the latest read counts: an earlier one may answer last.
        if (read === reads.current) setDevices(listed)
      })
      .catch(() => undefined)
  }, [])
  useEffect(() => {
    refresh()
    return onDeviceChange(refresh)
  }, [refresh])
  return [devices, refresh]
}


/** 0 at -60 dBFS and below, 1 at full scale: speech sits in the middle. */
export function levelOf(samples: Float32Array): number {
  let sum = 0
  for (const sample of samples) sum += sample * sample
  const rms = Math.sqrt(sum / Math.max(1, samples.length))
  if (rms <= 0) return 0
  return Math.min(1, Math.max(0, (20 * Math.log10(rms) + 60) / 60))
}

const LEVEL_EVERY_MS = 100

export interface InputLevel {
  level: number
  /** The open input while the meter runs, for the test recording. */
  stream: MediaStream | null
  error: string
}

/**
 * Opens `deviceId` while `on` and the page is visible, and reads its level. Everything it opened
 * (the input and the audio context) is closed when it stops, the choice changes or the page hides,
 * so no microphone stays open behind the member's back.
 */
export function useInputLevel(deviceId: string, on: boolean, onOpened: () => void): InputLevel {
  const visible = usePageVisible()
  const [state, setState] = useState<InputLevel>({ level: 0, stream: null, error: '' })
  const opened = useEffectEvent(onOpened)
  useEffect(() => {
    if (!on || !visible) return
    let live = true
    let stream: MediaStream | null = null
    let context: AudioContext | null = null
    let timer: ReturnType<typeof setInterval> | undefined
    navigator.mediaDevices
      .getUserMedia({ audio: callAudio(deviceId), video: false })
      .then((got) => {
        stream = got
        if (!live) return got.getTracks().forEach((track) => track.stop())
        context = new AudioContext()
        const analyser = context.createAnalyser()
        analyser.fftSize = 1024
        context.createMediaStreamSource(got).connect(analyser)
        const samples = new Float32Array(analyser.fftSize)
        timer = setInterval(() => {
          analyser.getFloatTimeDomainData(samples)
          const level = levelOf(samples)
          setState((s) => (Math.abs(s.level - level) < 0.01 ? s : { ...s, level }))
        }, LEVEL_EVERY_MS)
        setState({ level: 0, stream: got, error: '' })
        opened()
      })
      .catch((error: unknown) => {
        if (live) setState({ level: 0, stream: null, error: error instanceof Error ? error.message : String(error) })
      })
    return () => {
      live = false
      clearInterval(timer)
      stream?.getTracks().forEach((track) => track.stop())
      void context?.close().catch(() => undefined)
      setState((s) => ({ ...s, level: 0, stream: null }))
    }
  }, [deviceId, on, visible])
  return state
}

export type TestPhase = 'idle' | 'recording' | 'playing' | 'done' | 'failed'
export const TEST_RECORDING_MS = 3000

/** "Test microphone": three seconds from the open input, played back on the call's speaker. */
export function useMicrophoneTest(stream: MediaStream | null) {
  const [phase, setPhase] = useState<TestPhase>('idle')
  const player = useRef<HTMLAudioElement>(null)
  const running = useRef<{ recorder: MediaRecorder; timer: ReturnType<typeof setTimeout>; url: string } | null>(null)

  const end = useCallback(() => {
    const run = running.current
    running.current = null
    if (!run) return
    clearTimeout(run.timer)
    run.recorder.ondataavailable = null
    run.recorder.onstop = null
    if (run.recorder.state !== 'inactive') run.recorder.stop()
    player.current?.pause()
    if (run.url) URL.revokeObjectURL(run.url)
  }, [])

  // A new input, or none (the page hid, the card left), ends a test in progress.
  useEffect(() => {
    return () => {
      if (running.current) {
        end()
        setPhase('idle')
      }
    }
  }, [stream, end])

  const start = useCallback(() => {
    if (!stream || running.current || typeof MediaRecorder === 'undefined') return
    const recorder = new MediaRecorder(stream)
    const chunks: Blob[] = []
    const run = { recorder, timer: setTimeout(() => recorder.state !== 'inactive' && recorder.stop(), TEST_RECORDING_MS), url: '' }
    running.current = run
    recorder.ondataavailable = (event) => {
      if (event.data.size > 0) chunks.push(event.data)
    }
    recorder.onstop = () => {
      const element = player.current
      if (running.current !== run || !element) return
      run.url = URL.createObjectURL(new Blob(chunks, { type: recorder.mimeType }))
      element.onplaying = () => setPhase('playing')
      element.onended = () => {
        end()
        setPhase('done')
      }
      element.src = run.url
      const speaker = localSpeakerChoice.read()
      const routed = speaker !== DEFAULT_OUTPUT && element.setSinkId ? element.setSinkId(speaker).catch(() => undefined) : Promise.resolve()
      routed
        .then(() => element.play())
        .catch(() => {
          end()
          setPhase('failed')
        })
    }
    recorder.start()
    setPhase('recording')
  }, [stream, end])

  useEffect(() => end, [end])

  return { phase, start, playerRef: player, available: typeof MediaRecorder !== 'undefined' }
}
