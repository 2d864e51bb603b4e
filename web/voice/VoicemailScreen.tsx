import { useMutation, useQueryClient } from '@tanstack/react-query'
import { Pause, Play, Trash2, Voicemail as VoicemailIcon } from 'lucide-react'
import { formatPhoneNumber } from '../core/phone'
import type { Voicemail } from '../core/records'
import { useService } from '../core/service'
import { formatDateTime } from '../core/timestamps'
import { useVoicemails, voicemailsQuery } from './queries'
import { useVoicemailPlayer } from './voicemail/useVoicemailPlayer'

const CARD = 'rounded-2xl border border-orv-line bg-orv-panel p-4'

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : 'Request failed'
}

interface RowProps {
  voicemail: Voicemail
  playing: boolean
  deleting: boolean
  onToggle(): void
  onDelete(): void
}

function VoicemailRow({ voicemail, playing, deleting, onToggle, onDelete }: RowProps) {
  const unread = !voicemail.read_at
  return (
    <li className={`flex items-center gap-3 rounded-2xl border bg-orv-panel p-3 ${unread ? 'border-orv-green' : 'border-orv-line'}`}>
      <button
        type="button"
        aria-label={playing ? 'Pause voicemail' : 'Play voicemail'}
        onClick={onToggle}
        className={`grid size-11 shrink-0 place-items-center rounded-full bg-orv-greenSoft text-orv-green ${playing ? 'opacity-60' : ''}`}
      >
        {playing ? <Pause size={18} aria-hidden="true" /> : <Play size={18} aria-hidden="true" />}
      </button>
      <div className="min-w-0 flex-1">
        <p className="flex items-center gap-2 font-mono text-orv-ink">
          <span className="truncate">{formatPhoneNumber(voicemail.remote_number)}</span>
          {unread && <span title="Unread" className="size-2 shrink-0 rounded-full bg-orv-green" />}
        </p>
        <p className="text-xs text-orv-gray">
          {formatDateTime(voicemail.received_at)} · {voicemail.duration_seconds ?? 0}s
        </p>
      </div>
      <button
        type="button"
        aria-label="Delete voicemail"
        disabled={deleting}
        onClick={onDelete}
        className="grid size-10 shrink-0 place-items-center rounded-full text-orv-gray hover:bg-orv-raised hover:text-red-400 disabled:opacity-40"
      >
        <Trash2 size={18} aria-hidden="true" />
      </button>
    </li>
  )
}

export function VoicemailScreen() {
  const service = useService()
  const queryClient = useQueryClient()
  const voicemails = useVoicemails()
  const player = useVoicemailPlayer()
  const remove = useMutation({
    mutationFn: (id: number) => service.voicemails.remove(id),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: voicemailsQuery(service).queryKey }),
  })
  const list = voicemails.data?.voicemails

  return (
    <section className="flex flex-col gap-3 pt-6">
      <p className="font-mono text-[0.65rem] tracking-[0.2em] text-orv-gray uppercase">Mailbox</p>
      <h1 className="text-2xl font-semibold text-orv-ink">Voicemail</h1>
      <p className="text-sm text-orv-gray">Messages are recorded only after an inbound call is not answered.</p>
      {voicemails.isPending && <div className={`${CARD} h-20 animate-pulse`} />}
      {voicemails.isError && <p className={`${CARD} text-sm text-red-300`}>{errorText(voicemails.error)}</p>}
      {list && list.length === 0 && (
        <div className={`${CARD} flex flex-col items-center gap-2 py-8 text-center`}>
          <VoicemailIcon size={28} className="text-orv-gray" aria-hidden="true" />
          <p className="font-medium text-orv-ink">No voicemail yet</p>
          <p className="text-sm text-orv-gray">Unanswered callers can leave up to two minutes.</p>
        </div>
      )}
      {list && list.length > 0 && (
        <ul className="flex flex-col gap-2">
          {list.map((voicemail) => (
            <VoicemailRow
              key={voicemail.id}
              voicemail={voicemail}
              playing={player.playingId === voicemail.id}
              deleting={remove.isPending}
              onToggle={() => void player.toggle(voicemail)}
              onDelete={() => remove.mutate(voicemail.id)}
            />
          ))}
        </ul>
      )}
    </section>
  )
}
