import { useState, type FormEvent } from 'react'
import { Link, Navigate, useNavigate } from 'react-router'
import { Gauge, KeyRound } from 'lucide-react'
import { useSession } from './context'
import { ConsentFields } from './ConsentFields'
import { ErrorNote, errorMessage } from './ErrorNote'
import { LoadingScreen } from './LoadingScreen'
import { Logo } from './Logo'

const kicker = 'font-mono text-[0.7rem] uppercase tracking-[0.2em] text-orv-green'

export function SignInScreen() {
  const session = useSession()
  const navigate = useNavigate()
  const [username, setUsername] = useState('')
  const [password, setPassword] = useState('')
  const [acknowledged, setAcknowledged] = useState(false)
  const [keep, setKeep] = useState(true)
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState<string | null>(null)

  if (session.loading) return <LoadingScreen />
  if (session.user) return <Navigate to="/contacts" replace />

  const submit = async (event: FormEvent) => {
    event.preventDefault()
    setError(null)
    setBusy(true)
    try {
      await session.login(username, password, keep)
      void navigate('/contacts', { replace: true })
    } catch (failure) {
      setError(errorMessage(failure))
    } finally {
      setBusy(false)
    }
  }

  return (
    <main className="mx-auto grid min-h-screen max-w-5xl items-center gap-10 px-4 py-10 lg:grid-cols-2">
      <section className="hidden flex-col gap-6 lg:flex">
        <Logo />
        <h2 className="text-4xl font-semibold leading-tight">A phone number for exactly as long as you need it.</h2>
        <p className="text-orv-gray">Use your assigned alpha number to call from the browser and receive voicemail.</p>
        <span className="inline-flex w-fit items-center gap-2 rounded-full border border-orv-line bg-orv-panel px-3 py-1.5 text-sm">
          <span className="h-2 w-2 rounded-full bg-orv-green" aria-hidden="true" />
          Invite-only alpha
        </span>
      </section>

      <section className="orv-card mx-auto w-full max-w-md p-6">
        <Logo compact className="mb-6 lg:hidden" />
        <p className={kicker}>Welcome back</p>
        <h1 className="mt-2 text-2xl font-semibold">Log in to your number</h1>
        <p className="mt-1 text-sm text-orv-gray">Your messages and calling controls are waiting.</p>

        <form className="mt-6 grid gap-4" onSubmit={submit}>
          <label className="grid gap-1.5 text-sm">
            Username
            <input className="orv-input px-3 py-2.5" value={username} onChange={(e) => setUsername(e.target.value)}
              placeholder="Your username" autoComplete="username" name="username" />
          </label>
          <label className="grid gap-1.5 text-sm">
            Password
            <input className="orv-input px-3 py-2.5" type="password" value={password} onChange={(e) => setPassword(e.target.value)}
              placeholder="At least 8 characters" autoComplete="current-password" name="password" />
          </label>
          <ConsentFields acknowledged={acknowledged} onAcknowledged={setAcknowledged} keep={keep} onKeep={setKeep} />
          {error && <ErrorNote message={error} />}
          <button type="submit" disabled={busy || !username || !password || !acknowledged}
            className="flex items-center justify-center gap-2 rounded-xl bg-orv-green px-4 py-3 font-semibold text-orv-bg disabled:cursor-not-allowed disabled:opacity-40">
            <KeyRound size={18} aria-hidden="true" />
            {busy ? 'Please wait…' : 'Log in'}
          </button>
        </form>

        <p className="mt-6 text-center text-sm text-orv-gray">
          Looking for the app preview?{' '}
          <a href="/?mode=preview" className="font-medium text-orv-green hover:underline">Find it here.</a>
        </p>

        {session.publicPreviewEnabled && (
          <div className="mt-6 grid gap-3">
            <div className="flex items-center gap-3 text-xs uppercase text-orv-gray" aria-hidden="true">
              <span className="h-px flex-1 bg-orv-line" />or<span className="h-px flex-1 bg-orv-line" />
            </div>
            <Link to="/preview" className="flex items-center justify-center gap-2 rounded-xl border border-orv-line px-4 py-3 font-medium hover:border-orv-green">
              <Gauge size={18} aria-hidden="true" />
              Preview the app
            </Link>
            <p className="text-center text-xs text-orv-gray">The preview uses fictional data and never contacts a phone carrier.</p>
          </div>
        )}
      </section>
    </main>
  )
}
