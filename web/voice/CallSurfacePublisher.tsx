import { useCallback, useEffect, useEffectEvent, useState, useSyncExternalStore, type ReactNode } from 'react'
import { useLocation, useNavigate } from 'react-router'
import { IncomingCallAlerts } from './ring/IncomingCallAlerts'
import { MicrophoneWatch } from './MicrophoneWatch'
import { CallDock } from './surface/CallDock'
import { createCallSurface, type CallSurface } from './surface/callSurface'
import { desktopCallSurfaceHost, type CallAction, type CallSurfaceHostBridge } from './surface/hostBridge'
import { SafariNotice } from './surface/SafariNotice'
import { useVoice } from './VoiceProvider'
import type { Voice } from './voiceState'

function actionName(action: CallAction): unknown {
  if (typeof action === 'string') return action
  return action && typeof action === 'object' ? (action as { type?: unknown }).type : undefined
}

function carryOut(action: CallAction, voice: Voice, surface: CallSurface, openOrigin: () => void) {
  const ignore = () => undefined
  switch (actionName(action)) {
    case 'answer':
      return void voice.answer()
    case 'decline':
      return void voice.reject()
    case 'hangup':
      // The engine's hang-up alone: only the dialer reports a call's duration.
      return void voice.hangup().catch(ignore)
    case 'toggle-mute':
      return void voice.toggleMute().catch(ignore)
    case 'open-origin':
      return openOrigin()
    case 'always-on-top': {
      // Pinned only by the boolean true, as the host's own window is.
      const value = action && typeof action === 'object' ? (action as { value?: unknown }).value : undefined
      return surface.setAlwaysOnTop(value === true)
    }
  }
}

/**
 * Mirrors the current call into the in-app dock, local storage and, inside the desktop
 * host, the call window, and carries out the actions that window sends back.
 */
export function CallSurfacePublisher({ children, host: givenHost }: { children: ReactNode; host?: CallSurfaceHostBridge | null }) {
  const voice = useVoice()
  const location = useLocation()
  const navigate = useNavigate()
  const [host] = useState(() => (givenHost === undefined ? desktopCallSurfaceHost() : givenHost))
  const [surface] = useState(() => createCallSurface({ host }))
  const snapshot = useSyncExternalStore(surface.subscribe, surface.current)
  const route = `${location.pathname}${location.search}${location.hash}`

  const { activeCall, activeNumber, incomingCall, incomingNumber, muted, status, reconcileCall } = voice
  useEffect(() => {
    surface.update({ activeCall, activeNumber, incomingCall, incomingNumber, muted, status }, route)
  }, [surface, route, activeCall, activeNumber, incomingCall, incomingNumber, muted, status])

  const openOrigin = useCallback(() => navigate(surface.current()?.originRoute || '/dialer'), [navigate, surface])

  const onAction = useEffectEvent((action: CallAction) => carryOut(action, voice, surface, openOrigin))
  useEffect(() => {
    if (!host) return
    let live = true
    let unlisten: (() => void) | undefined
    host
      .listenActions((action) => onAction(action))
      .then((stop) => {
        // Withdrawn before the subscription completed: end it at once.
        if (live) unlisten = stop
        else stop()
      })
      .catch(() => undefined)
    return () => {
      live = false
      unlisten?.()
    }
  }, [host])

  useEffect(() => {
    // Timers of a hidden page may have been held back; the engine catches up when it shows again.
    const catchUp = () => {
      if (document.visibilityState === 'visible') reconcileCall()
    }
    window.addEventListener('pageshow', catchUp)
    window.addEventListener('online', catchUp)
    document.addEventListener('visibilitychange', catchUp)
    return () => {
      window.removeEventListener('pageshow', catchUp)
      window.removeEventListener('online', catchUp)
      document.removeEventListener('visibilitychange', catchUp)
    }
  }, [reconcileCall])

  return (
    <>
      {children}
      <SafariNotice />
      <IncomingCallAlerts />
      <MicrophoneWatch />
      {snapshot && <CallDock snapshot={snapshot} voice={voice} onOpenOrigin={openOrigin} />}
    </>
  )
}
