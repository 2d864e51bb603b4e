import { useEffect, useState } from 'react'
import { Link2 } from 'lucide-react'
import { isInsideHost } from '../core/host/detect'
import { autostartEnabled, setAutostart } from '../core/links/hostLinks'

function messageOf(error: unknown, fallback: string): string {
  // DOMException is not an Error everywhere; its message is what counts.
  const message = (error as { message?: unknown } | null)?.message
  if (typeof message === 'string' && message) return message
  return typeof error === 'string' && error ? error : fallback
}

/** Inside the desktop app: whether it opens when the member signs in to the computer. */
function AutostartSwitch() {
  // Unknown until the app answers; the switch stays off and still until then.
  const [enabled, setEnabled] = useState<boolean | null>(null)
  const [saving, setSaving] = useState(false)
  const [error, setError] = useState('')

  useEffect(() => {
    let current = true
    autostartEnabled().then(
      (answer) => current && setEnabled(answer),
      (failure: unknown) => {
        if (!current) return
        setEnabled(false)
        setError(`Could not read the start-up setting: ${messageOf(failure, 'no answer')}`)
      },
    )
    return () => {
      current = false
    }
  }, [])

  async function change(next: boolean) {
    const before = enabled ?? false
    setEnabled(next)
    setSaving(true)
    setError('')
    try {
      await setAutostart(next)
      // Shows what the app now holds, which is the truth even if it chose otherwise.
      setEnabled(await autostartEnabled().catch(() => next))
    } catch (failure) {
      setEnabled(before)
      setError(`${next ? 'Could not turn on' : 'Could not turn off'} opening at sign-in: ${messageOf(failure, 'no answer')}`)
    } finally {
      setSaving(false)
    }
  }

  return (
    <>
      <label className="mt-3 flex cursor-pointer items-center justify-between gap-3 text-sm text-orv-ink">
        Open Orvane when you sign in
        <input
          type="checkbox"
          role="switch"
          checked={enabled ?? false}
          disabled={enabled === null || saving}
          aria-describedby="autostart-note"
          onChange={(event) => void change(event.target.checked)}
          className="size-5 shrink-0 cursor-pointer accent-orv-green disabled:cursor-default disabled:opacity-50"
        />
      </label>
      <p id="autostart-note" className="mt-1 text-xs text-orv-gray">
        Starts the desktop app in the tray when you sign in to this computer.
      </p>
      {error ? (
        <p role="alert" className="mt-2 text-sm text-red-300">
          {error}
        </p>
      ) : null}
    </>
  )
}

type Registrar = (scheme: string, url: string) => void

function protocolRegistrar(): Registrar | null {
  const register = (navigator as Navigator & { registerProtocolHandler?: Registrar }).registerProtocolHandler
  return typeof register === 'function' ? (scheme, url) => register.call(navigator, scheme, url) : null
}

/** In a browser: offers to make Orvane the handler of tel: and sms: links. */
function PhoneLinksOffer() {
  const [registrar] = useState(protocolRegistrar)
  const [outcome, setOutcome] = useState<{ ok: boolean; text: string } | null>(null)

  if (!registrar) {
    return <p className="mt-1 text-sm text-orv-gray">This browser cannot hand phone links to a web app, so Orvane cannot offer it here.</p>
  }

  function register(to: Registrar) {
    const target = `${window.location.origin}/link?uri=%s`
    try {
      to('tel', target)
      to('sms', target)
      setOutcome({ ok: true, text: 'Your browser may ask you to confirm. Phone links then open the Call screen or a new message here.' })
    } catch (failure) {
      setOutcome({ ok: false, text: `The browser refused: ${messageOf(failure, 'no reason given')}` })
    }
  }

  return (
    <>
      <p className="mt-1 text-sm text-orv-gray">Let phone and text links on web pages open Orvane. Nothing is dialled or sent until you choose.</p>
      <button
        type="button"
        onClick={() => register(registrar)}
        className="mt-4 inline-flex items-center gap-2 rounded-xl border border-orv-line px-4 py-2.5 text-sm font-semibold text-orv-ink hover:bg-orv-raised"
      >
        <Link2 aria-hidden className="size-4" />
        Open phone links with Orvane
      </button>
      {outcome ? (
        <p role={outcome.ok ? 'status' : 'alert'} className={`mt-3 text-xs ${outcome.ok ? 'text-orv-gray' : 'text-red-300'}`}>
          {outcome.text}
        </p>
      ) : null}
    </>
  )
}

/** The desktop app's start-up switch inside the host; the phone-link offer in a browser. */
export function LinksSettingsCard({ className }: { className: string }) {
  const [inHost] = useState(isInsideHost)
  return inHost ? (
    <section aria-label="Desktop app" className={className}>
      <h2 className="font-semibold text-orv-ink">Desktop app</h2>
      <AutostartSwitch />
    </section>
  ) : (
    <section aria-label="Phone links" className={className}>
      <h2 className="font-semibold text-orv-ink">Phone links</h2>
      <PhoneLinksOffer />
    </section>
  )
}
