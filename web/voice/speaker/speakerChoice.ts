// The member's chosen audio output for calls, remembered in this browser. "default" (or
// nothing stored) leaves the call on the system's default output.

export const SPEAKER_CHOICE_KEY = 'orv_speaker_device_v1'
export const DEFAULT_OUTPUT = 'default'

export interface SpeakerChoiceStore {
  read(): string
  write(deviceId: string): void
}

export const localSpeakerChoice: SpeakerChoiceStore = {
  read() {
    try {
      return localStorage.getItem(SPEAKER_CHOICE_KEY) || DEFAULT_OUTPUT
    } catch {
      return DEFAULT_OUTPUT
    }
  },
  write(deviceId) {
    try {
      if (!deviceId || deviceId === DEFAULT_OUTPUT) localStorage.removeItem(SPEAKER_CHOICE_KEY)
      else localStorage.setItem(SPEAKER_CHOICE_KEY, deviceId)
    } catch {
      // A browser that keeps no storage routes this call only.
    }
  },
}

/** Whether this browser can send a page's audio to an output of the member's choice. */
export function canChooseSpeaker(): boolean {
  return (
    typeof HTMLMediaElement !== 'undefined' &&
    'setSinkId' in HTMLMediaElement.prototype &&
    typeof navigator !== 'undefined' &&
    typeof navigator.mediaDevices?.enumerateDevices === 'function'
  )
}

export interface SpeakerOption {
  deviceId: string
  label: string
}

/** The audio outputs; browsers give their names only once the microphone was allowed. */
export async function listSpeakers(): Promise<SpeakerOption[]> {
  const devices = await navigator.mediaDevices.enumerateDevices()
  const outputs = devices.filter((device) => device.kind === 'audiooutput' && device.deviceId)
  return outputs.map((device, index) => ({
    deviceId: device.deviceId,
    label: device.label || (device.deviceId === DEFAULT_OUTPUT ? 'Default speaker' : `Speaker ${index + 1}`),
  }))
}
