import { createContext, useContext, useEffect, useMemo, useSyncExternalStore, type ReactNode } from 'react'
import { useService, type ServiceClient } from '../core/service'
import { useSession } from '../core/shell/context'
import { createVoiceEngine } from './engine/voiceEngine'
import { loadSignalWireSdk } from './engine/signalwire'
import { createPreviewVoiceEngine } from './previewVoiceEngine'
import { callingUnsupportedReason } from './callingSupport'
import type { Voice, VoiceEngine } from './voiceState'

const VoiceContext = createContext<Voice | null>(null)

export function engineFor(service: ServiceClient): VoiceEngine {
  if (service.mode === 'preview') return createPreviewVoiceEngine()
  const voice = service.voice
  return createVoiceEngine({
    service: {
      token: () => voice.token(),
      start: (to) => voice.start(to),
      status: (callId) => voice.status(callId),
      declineIncoming: (id) => voice.declineIncoming(id),
      incomingStatus: (id) => voice.incomingStatus(id),
    },
    loadSdk: loadSignalWireSdk,
    unsupportedReason: callingUnsupportedReason,
  })
}

/** Shares one voice engine with every screen; a new member (or none) gets a fresh engine. */
export function VoiceProvider({ children, createEngine = engineFor }: { children: ReactNode; createEngine?: (service: ServiceClient) => VoiceEngine }) {
  const service = useService()
  const memberId = useSession().user?.id ?? null
  // The member is part of the engine's identity: signing out or in as someone else starts over.
  const engine = useMemo(() => {
    void memberId
    return createEngine(service)
  }, [createEngine, service, memberId])
  useEffect(() => {
    // A page going away ends its calls at the provider too, not only by dropping the socket.
    const leave = () => void engine.teardown()
    window.addEventListener('pagehide', leave)
    return () => {
      window.removeEventListener('pagehide', leave)
      leave()
    }
  }, [engine])
  const state = useSyncExternalStore(engine.subscribe, engine.getState)
  const value = useMemo<Voice>(
    () => ({
      ...state,
      enableCalling: engine.enableCalling,
      dial: engine.dial,
      answer: engine.answer,
      reject: engine.reject,
      hangup: engine.hangup,
      toggleMute: engine.toggleMute,
      setOutputDevice: engine.setOutputDevice,
      sendDigits: engine.sendDigits,
      reconcileCall: engine.reconcileCall,
      prepare: engine.prepare,
    }),
    [state, engine],
  )
  return <VoiceContext.Provider value={value}>{children}</VoiceContext.Provider>
}

/** The voice state where a voice context exists (the frame's tests may render without one). */
export function useOptionalVoice(): Voice | null {
  return useContext(VoiceContext)
}

export function useVoice(): Voice {
  const voice = useContext(VoiceContext)
  if (!voice) throw new Error('useVoice must be used inside VoiceProvider')
  return voice
}
