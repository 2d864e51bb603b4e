import { useQueryClient } from '@tanstack/react-query'
import { useEffect, useEffectEvent } from 'react'
import { useNavigate } from 'react-router'
import { contactsQuery } from '../../account/contactsQuery'
import { contactForNumber, formatPhoneNumber } from '../../core/phone'
import { useRingEnabled } from '../../core/ringSetting'
import { useService } from '../../core/service'
import { useVoice } from '../VoiceProvider'
import { askNotificationPermission, showIncomingNotification } from './incomingNotification'
import { pageRinger, type Ringer } from './ringer'
import { pageOutOfSight, ringSound } from './ringRules'

/** What enabling calling prepares, inside the member's gesture: the ring's audio and the notification permission. */
export function prepareIncomingCallAlerts(ringer: Ringer = pageRinger): void {
  ringer.prime()
  askNotificationPermission()
}

/** Rings, beeps and notifies while a call is offered; silent the moment the offer ends. */
export function IncomingCallAlerts({ ringer = pageRinger }: { ringer?: Ringer }) {
  const { incomingCall, activeCall, incomingNumber } = useVoice()
  const enabled = useRingEnabled()
  const navigate = useNavigate()
  const service = useService()
  const queryClient = useQueryClient()
  const sound = ringSound({ offered: incomingCall !== null, onCall: activeCall !== null, enabled })

  useEffect(() => {
    if (sound === 'ring') {
      ringer.startRing()
      return () => ringer.stopRing()
    }
    // One beep per offer that arrives during a call.
    if (sound === 'call-waiting') ringer.beep()
  }, [incomingCall, sound, ringer])

  // Only the address book already loaded: an offer never waits for a request.
  const callerText = useEffectEvent(() => {
    const contacts = queryClient.getQueryData(contactsQuery(service).queryKey) ?? []
    const contact = incomingNumber && incomingNumber !== 'Unknown' ? contactForNumber(contacts, incomingNumber) : undefined
    return contact?.name || (incomingNumber && incomingNumber !== 'Unknown' ? formatPhoneNumber(incomingNumber) : 'Unknown')
  })
  const bringForward = useEffectEvent(() => {
    window.focus()
    navigate('/dialer')
  })

  useEffect(() => {
    if (!incomingCall) return
    let close: (() => void) | null = null
    const notifyIfAway = () => {
      if (close || !pageOutOfSight(document)) return
      close = showIncomingNotification(callerText(), `orvane-call-${incomingCall.id ?? incomingCall.parameters.CallSid ?? 'offer'}`, bringForward)
    }
    notifyIfAway()
    document.addEventListener('visibilitychange', notifyIfAway)
    window.addEventListener('blur', notifyIfAway)
    return () => {
      document.removeEventListener('visibilitychange', notifyIfAway)
      window.removeEventListener('blur', notifyIfAway)
      close?.()
    }
  }, [incomingCall])

  return null
}
