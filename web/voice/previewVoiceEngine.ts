import { normalizePhoneNumber } from '../core/phone'
import { localSpeakerChoice } from './speaker/speakerChoice'
import { createStateStore, initialVoiceState, type LiveCall, type VoiceEngine, type VoiceState, type VoiceStateCore } from './voiceState'

// The preview's stand-in for the voice engine: same state and operations, no provider, no
// service voice endpoint. Only the dialer's hang-up report reaches the preview service.

export const PREVIEW_CONNECT_DELAY_MS = 650
const PREVIEW_CALLER_NUMBER = '+13125550142'

function derive(core: VoiceStateCore): VoiceState {
  return {
    ...core,
    incomingNumber: '',
    activeNumber: core.activeCall?.parameters.To || '',
    debugEnabled: false,
  }
}

export function createPreviewVoiceEngine(): VoiceEngine {
  const store = createStateStore<VoiceState>(derive(initialVoiceState(true)), derive)
  let connectTimer: ReturnType<typeof setTimeout> | undefined

  return {
    getState: store.get,
    subscribe: store.subscribe,
    async enableCalling() {
      store.set((s) => ({ ...s, registering: true, error: '', status: 'enabling preview' }))
      await new Promise((resolve) => setTimeout(resolve, 0))
      store.set((s) => ({ ...s, ready: true, registering: false, callerNumber: PREVIEW_CALLER_NUMBER, status: 'ready' }))
      return true
    },
    async dial(typed) {
      const number = normalizePhoneNumber(typed)
      if (!number.startsWith('+1') || number.length !== 12) throw new Error('Enter a valid US phone number.')
      const record: LiveCall = { parameters: { To: number, CallSid: `preview-${Date.now()}` }, simulated: true }
      clearTimeout(connectTimer)
      store.set((s) => ({ ...s, activeCall: record, error: '', status: 'connecting' }))
      connectTimer = setTimeout(() => {
        if (store.get().activeCall === record) store.set((s) => ({ ...s, status: 'connected' }))
      }, PREVIEW_CONNECT_DELAY_MS)
      return record
    },
    async hangup() {
      clearTimeout(connectTimer)
      store.set((s) => ({ ...s, activeCall: null, status: s.ready ? 'ready' : 'disabled', muted: false }))
    },
    async toggleMute() {
      store.set((s) => ({ ...s, muted: !s.muted }))
    },
    answer: async () => undefined,
    reject: async () => undefined,
    // No audio plays in the preview; the choice is only remembered.
    setOutputDevice: async (deviceId) => localSpeakerChoice.write(deviceId),
    async sendDigits() {
      if (!store.get().activeCall) throw new Error('There is no call to send tones to.')
    },
    reconcileCall: () => undefined,
    async teardown() {
      clearTimeout(connectTimer)
      store.set(() => derive(initialVoiceState(true)))
    },
  }
}
