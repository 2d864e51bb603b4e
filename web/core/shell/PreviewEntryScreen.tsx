import { useState } from 'react'
import { Link, Navigate, useNavigate } from 'react-router'
import { TriangleAlert } from 'lucide-react'
import { useSession } from './context'
import { ConsentFields } from './ConsentFields'
import { errorMessage } from './ErrorNote'
import { Logo } from './Logo'

export function PreviewEntryScreen() {
  const session = useSession()
  const navigate = useNavigate()
  const [acknowledged, setAcknowledged] = useState(false)
  const [keep, setKeep] = useState(true)
  const [busy, setBusy] = useState(false)
  const [failure, setFailure] = useState<string | null>(null)

  if (!session.publicPreviewEnabled) return <Navigate to="/" replace />

  const open = async () => {
    setBusy(true)
    try {
      await session.enterPreview({ persist: keep })
      void navigate('/contacts', { replace: true })
    } catch (error) {
      setFailure(errorMessage(error))
    } finally {
      setBusy(false)
    }
  }

  return (
    <main className="flex min-h-screen items-center justify-center px-4 py-10">
      {failure !== null ? (
        <section className="orv-card w-full max-w-md p-6" role="alert">
          <TriangleAlert size={28} className="text-red-400" aria-hidden="true" />
          <h1 className="mt-3 text-xl font-semibold">Preview unavailable</h1>
          <p className="mt-2 text-sm text-orv-gray">{failure}</p>
          <Link to="/" className="mt-5 inline-block font-medium text-orv-green hover:underline">Return to login</Link>
        </section>
      ) : (
        <section className="orv-card w-full max-w-md p-6">
          <Logo compact className="mb-6" />
          <p className="font-mono text-[0.7rem] uppercase tracking-[0.2em] text-orv-orange">App preview</p>
          <h1 className="mt-2 text-2xl font-semibold">Before you continue</h1>
          <p className="mt-1 mb-5 text-sm text-orv-gray">The preview uses fictional data and does not contact a phone carrier.</p>
          <ConsentFields acknowledged={acknowledged} onAcknowledged={setAcknowledged} keep={keep} onKeep={setKeep} />
          <button type="button" onClick={open} disabled={busy || !acknowledged}
            className="mt-5 w-full rounded-xl bg-orv-green px-4 py-3 font-semibold text-orv-bg disabled:cursor-not-allowed disabled:opacity-40">
            {busy ? 'Opening preview…' : 'Open app preview'}
          </button>
        </section>
      )}
    </main>
  )
}
