import { useEffect, useRef } from 'react'
import { useNavigate } from 'react-router'
import { messageNotifications, messagePreviews } from '../core/browserSwitch'
import type { Conversation, Voicemail } from '../core/records'
import { showSystemNotification } from '../core/systemNotification'
import { threadPath } from '../messages/parts'
import { OPEN_CALL_HISTORY } from '../voice/history/historyRequest'
import { useContactsList } from '../voice/queries'
import { pageOutOfSight } from '../voice/ring/ringRules'
import { useOptionalVoice } from '../voice/VoiceProvider'
import { missedCallNotice, missedOffer, newInboundTexts, newVoicemails, offerNumber, textNotice, voicemailNotice, type NoticeText } from './notifyRules'

/**
 * System notifications, while the window is hidden or out of focus, for a new inbound text,
 * an offer that ended unanswered and a new voicemail. Clicking one brings the window forward
 * on what it is about.
 */
export function useAttentionNotifications(conversations: Conversation[] | undefined, voicemails: Voicemail[] | undefined): void {
  const navigate = useNavigate()
  const contacts = useContactsList()
  const voice = useOptionalVoice()
  const incomingCall = voice?.incomingCall ?? null
  const activeCall = voice?.activeCall ?? null
  const textsOn = messageNotifications.use()
  const previewsOn = messagePreviews.use()

  const latest = useRef({ navigate, contacts, textsOn, previewsOn })
  useEffect(() => {
    latest.current = { navigate, contacts, textsOn, previewsOn }
  })

  const show = (notice: NoticeText, open: () => void) => {
    if (!pageOutOfSight(document)) return
    showSystemNotification({
      ...notice,
      onClick: () => {
        window.focus()
        open()
      },
    })
  }

  const lastConversations = useRef<Conversation[] | undefined>(undefined)
  useEffect(() => {
    if (!conversations) return
    const fresh = newInboundTexts(lastConversations.current, conversations)
    lastConversations.current = conversations
    const { textsOn, previewsOn, contacts, navigate } = latest.current
    if (!textsOn) return
    for (const conversation of fresh) show(textNotice(conversation, contacts, previewsOn), () => navigate(threadPath(conversation.remote_number)))
  }, [conversations])

  const lastVoicemails = useRef<Voicemail[] | undefined>(undefined)
  useEffect(() => {
    if (!voicemails) return
    const fresh = newVoicemails(lastVoicemails.current, voicemails)
    lastVoicemails.current = voicemails
    const { contacts, navigate } = latest.current
    for (const voicemail of fresh) show(voicemailNotice(voicemail, contacts), () => navigate('/voicemail'))
  }, [voicemails])

  const lastOffer = useRef(incomingCall)
  useEffect(() => {
    const missed = missedOffer(lastOffer.current, incomingCall, activeCall)
    lastOffer.current = incomingCall
    if (!missed) return
    const { contacts, navigate } = latest.current
    show(missedCallNotice(offerNumber(missed), contacts), () => navigate('/dialer', { state: OPEN_CALL_HISTORY }))
  }, [incomingCall, activeCall])
}
