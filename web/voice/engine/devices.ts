// Which microphone calls use and where the ring sounds, both kept in this browser, and the
// rules that keep those choices pointing at devices that are still there.

export const MICROPHONE_CHOICE_KEY = 'orv_microphone_device_v1'
export const RING_OUTPUT_KEY = 'orv_ring_output_v1'
/** The system's default input: nothing is asked of the browser beyond "a microphone". */
export const DEFAULT_INPUT = 'default'
/** The ring follows the speaker the call uses. */
export const SAME_AS_CALL = 'call'

/** What the browser tells of a device; `MediaDeviceInfo` fits. */
export interface DeviceInfo {
  kind: string
  deviceId: string
  label: string
}

export interface ChoiceStore {
  read(): string
  write(value: string): void
  subscribe(listener: () => void): () => void
}

/** A choice in local storage: absent means the fallback, so only a real choice is written. */
export function storedChoice(key: string, fallback: string): ChoiceStore {
  const listeners = new Set<() => void>()
  let onStorage: ((event: StorageEvent) => void) | null = null
  const notify = () => {
    for (const listener of [...listeners]) listener()
  }
  return {
    read() {
      try {
        return localStorage.getItem(key) || fallback
      } catch {
        return fallback
      }
    },
    write(value) {
      try {
        if (!value || value === fallback) localStorage.removeItem(key)
        else localStorage.setItem(key, value)
      } catch {
        // A browser that keeps no storage keeps the choice for nothing beyond this moment.
      }
      notify()
    },
    subscribe(listener) {
      listeners.add(listener)
      // Another tab of the same browser may choose too.
      if (!onStorage && typeof window !== 'undefined') {
        onStorage = (event) => {
          if (event.key === key || event.key === null) notify()
        }
        window.addEventListener('storage', onStorage)
      }
      return () => {
        listeners.delete(listener)
        if (listeners.size === 0 && onStorage) {
          window.removeEventListener('storage', onStorage)
          onStorage = null
        }
      }
    },
  }
}

export const microphoneChoice = storedChoice(MICROPHONE_CHOICE_KEY, DEFAULT_INPUT)
export const ringOutputChoice = storedChoice(RING_OUTPUT_KEY, SAME_AS_CALL)

export interface DeviceOption {
  deviceId: string
  label: string
}

/**
 * The microphones to offer beside the default, and whether the browser named them: it gives
 * names (and ids) only once the member allowed a microphone. The browser's own "default" entry
 * is the default option already.
 */
export function microphoneOptions(devices: readonly DeviceInfo[]): { named: boolean; inputs: DeviceOption[] } {
  const all = devices.filter((device) => device.kind === 'audioinput')
  const inputs = all
    .filter((device) => device.deviceId && device.deviceId !== DEFAULT_INPUT)
    .map((device, index) => ({ deviceId: device.deviceId, label: device.label || `Microphone ${index + 1}` }))
  return { named: all.some((device) => device.label !== ''), inputs }
}

/** The outputs a ring may be sent to; the system's default is offered as such. */
export function outputOptions(devices: readonly DeviceInfo[]): DeviceOption[] {
  return devices
    .filter((device) => device.kind === 'audiooutput' && device.deviceId)
    .map((device, index) => ({
      deviceId: device.deviceId,
      label: device.deviceId === 'default' ? 'System default' : device.label || `Speaker ${index + 1}`,
    }))
}

/**
 * What a stored choice becomes once the devices are read: it stays while its device is listed,
 * and while the browser hides the ids (nothing is known to have gone); otherwise `fallback`.
 */
export function choiceAfterChange(
  stored: string,
  devices: readonly DeviceInfo[],
  kind: 'audioinput' | 'audiooutput',
  fallback: string,
): { choice: string; fellBack: boolean } {
  if (stored === fallback) return { choice: stored, fellBack: false }
  const ofKind = devices.filter((device) => device.kind === kind)
  if (!ofKind.some((device) => device.deviceId)) return { choice: stored, fellBack: false }
  if (ofKind.some((device) => device.deviceId === stored)) return { choice: stored, fellBack: false }
  return { choice: fallback, fellBack: true }
}

// The processing the provider's SDK asks for when it is told only "audio"; a chosen device keeps it.
const VOICE_PROCESSING: MediaTrackConstraints = { echoCancellation: true, noiseSuppression: true, autoGainControl: true }

/** The audio a call asks the browser for: the SDK's own default, or exactly the chosen input. */
export function callAudio(choice: string): true | MediaTrackConstraints {
  return choice === DEFAULT_INPUT ? true : { ...VOICE_PROCESSING, deviceId: { exact: choice } }
}

/** The same, as constraints for switching a call's input while it runs. */
export function switchedCallAudio(choice: string): MediaTrackConstraints {
  const audio = callAudio(choice)
  return audio === true ? { ...VOICE_PROCESSING } : audio
}

/** The output a ring plays on: the call's speaker unless the member chose one for the ring. */
export function ringOutputDevice(ringChoice: string, callSpeaker: string): string {
  return ringChoice === SAME_AS_CALL ? callSpeaker : ringChoice
}

/** The microphone choice as the engine needs it: read, watched, and checked against the devices. */
export interface MicrophoneSource {
  read(): string
  subscribe(listener: () => void): () => void
  /** The choice for the next call; one whose device is gone is put back to the default first. */
  settle(): Promise<string>
}

const fallbackListeners = new Set<() => void>()

/** Heard whenever a chosen microphone went away and calls went back to the default. */
export function onMicrophoneFallback(listener: () => void): () => void {
  fallbackListeners.add(listener)
  return () => fallbackListeners.delete(listener)
}

export function microphoneSource(store: ChoiceStore, listDevices: () => Promise<DeviceInfo[]>): MicrophoneSource {
  return {
    read: store.read,
    subscribe: store.subscribe,
    async settle() {
      const stored = store.read()
      if (stored === DEFAULT_INPUT) return stored
      let devices: DeviceInfo[]
      try {
        devices = await listDevices()
      } catch {
        return stored
      }
      // The member may have chosen again while the devices were read.
      if (store.read() !== stored) return store.read()
      const { choice, fellBack } = choiceAfterChange(stored, devices, 'audioinput', DEFAULT_INPUT)
      if (fellBack) {
        store.write(choice)
        for (const listener of [...fallbackListeners]) listener()
      }
      return choice
    },
  }
}

/** Our own listeners to device changes, which the hold on the SDK's watchers leaves alone (callLeftovers.ts). */
export const ownDeviceListeners = new WeakSet<object>()

/** Calls `listener` whenever the browser says the page's devices changed, until the returned function is called. */
export function onDeviceChange(listener: () => void): () => void {
  const media = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices
  if (!media || typeof media.addEventListener !== 'function') return () => undefined
  ownDeviceListeners.add(listener)
  media.addEventListener('devicechange', listener)
  return () => media.removeEventListener('devicechange', listener)
}

/** The page's devices; none (so nothing is known to have gone) where the browser lists none. */
export async function pageDevices(): Promise<DeviceInfo[]> {
  const devices = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices
  return devices?.enumerateDevices ? devices.enumerateDevices() : []
}

/** This browser's microphone choice, checked against the page's devices. */
export const browserMicrophone = microphoneSource(microphoneChoice, pageDevices)
