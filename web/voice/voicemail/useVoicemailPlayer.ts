import { useQueryClient } from '@tanstack/react-query'
import { useEffect, useRef, useState } from 'react'
import { useService } from '../../core/service'
import type { Voicemail } from '../../core/records'
import { voicemailsQuery } from '../queries'

/**
 * One player for the whole list. Every play fetches the recording anew as an object URL;
 * the previous URL is revoked, and leaving the screen pauses and revokes what is left.
 */
export function useVoicemailPlayer() {
  const service = useService()
  const queryClient = useQueryClient()
  const [playingId, setPlayingId] = useState<number | null>(null)
  const player = useRef<HTMLAudioElement | null>(null)
  const objectUrl = useRef<string | null>(null)
  // Each press takes a ticket; a recording that arrives after a later press is dropped.
  const ticket = useRef(0)

  const release = () => {
    player.current?.pause()
    player.current = null
    if (objectUrl.current) URL.revokeObjectURL(objectUrl.current)
    objectUrl.current = null
  }
  useEffect(() => release, [])

  const toggle = async (voicemail: Voicemail) => {
    if (playingId === voicemail.id && player.current) {
      player.current.pause()
      setPlayingId(null)
      return
    }
    const mine = ++ticket.current
    release()
    setPlayingId(null)
    try {
      const url = await service.voicemails.audio(voicemail.id)
      if (mine !== ticket.current) {
        URL.revokeObjectURL(url)
        return
      }
      objectUrl.current = url
      const audio = new Audio(url)
      audio.addEventListener('ended', () => setPlayingId((id) => (id === voicemail.id ? null : id)))
      player.current = audio
      await audio.play()
      if (mine !== ticket.current) return
      setPlayingId(voicemail.id)
    } catch {
      // An unavailable recording or a refused playback leaves the row as it was.
      return
    }
    if (!voicemail.read_at) {
      try {
        await service.voicemails.markRead(voicemail.id)
        await queryClient.invalidateQueries({ queryKey: voicemailsQuery(service).queryKey })
      } catch {
        // The dot stays until a later reload says otherwise.
      }
    }
  }

  return { playingId, toggle }
}
