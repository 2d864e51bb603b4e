import { useState } from 'react'
import { Link, Navigate, useLocation } from 'react-router'
import { TriangleAlert } from 'lucide-react'
import { useService } from '../service'
import { useSession } from '../shell/context'
import { LoadingScreen } from '../shell/LoadingScreen'
import { Logo } from '../shell/Logo'
import { keepPendingLink, linkQueryValue } from './pendingLink'
import { NOT_A_PHONE_LINK, readPhoneLink, type LinkReading } from './phoneLink'

function readLocation(search: string): LinkReading {
  const uri = linkQueryValue(search)
  if (uri === null) return { ok: false, message: NOT_A_PHONE_LINK }
  const reading = readPhoneLink(uri)
  // Kept before anything else renders; the signed-in screens open it, after sign-in if need be.
  if (reading.ok) keepPendingLink(reading.link)
  return reading
}

/** `/link?uri=tel:...` or `sms:...`: where the browser sends the phone links it gives to Orvane. */
export function PhoneLinkRoute() {
  const { user, loading } = useSession()
  const service = useService()
  const { search } = useLocation()
  const [reading] = useState(() => readLocation(search))

  if (!reading.ok) {
    return (
      <main className="flex min-h-screen flex-col items-center justify-center gap-5 px-6 text-center">
        <Logo />
        <section aria-labelledby="link-problem" className="orv-card max-w-sm rounded-3xl border border-orv-line bg-orv-panel p-6">
          <TriangleAlert aria-hidden className="mx-auto size-6 text-orv-orange" />
          <h1 id="link-problem" className="mt-3 text-lg font-semibold text-orv-ink">
            Phone link not opened
          </h1>
          <p role="alert" className="mt-2 text-sm text-orv-gray">
            {reading.message}
          </p>
          <Link to={user ? '/contacts' : '/'} replace className="mt-5 inline-block rounded-xl bg-orv-green px-4 py-2.5 text-sm font-semibold text-black">
            Go to Orvane
          </Link>
        </section>
      </main>
    )
  }
  if (loading) return <LoadingScreen />
  if (user) return <Navigate to="/contacts" replace />
  return <Navigate to={service.mode === 'preview' ? '/?mode=preview' : '/'} replace />
}
