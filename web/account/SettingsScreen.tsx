import { useEffect, useState } from 'react'
import { useQueryClient } from '@tanstack/react-query'
import { useLocation, useNavigate } from 'react-router'
import { ChevronRight, Download, Flame, LogOut, RotateCcw, Trash2, TriangleAlert } from 'lucide-react'
import { clearSessionKeys } from '../core/storage'
import { useNotify, useSession, useShell } from '../core/shell/context'
import { AboutDialog } from './AboutDialog'
import { CallSettingsCard } from './CallSettingsCard'
import { DESKTOP_INSTALLER_URL } from './aboutLinks'
import { LinksSettingsCard } from './LinksSettingsCard'
import { MicrophoneCard } from './MicrophoneCard'
import { NumberSection } from './NumberSection'
import { Kicker } from './ui'

const card = 'orv-card rounded-3xl border border-orv-line bg-orv-panel p-5'

export function SettingsScreen() {
  const { user, isPreview, resetPreview, logout } = useSession()
  const { refresh } = useShell()
  const notify = useNotify()
  const queryClient = useQueryClient()
  const navigate = useNavigate()
  const { hash } = useLocation()
  const [aboutOpen, setAboutOpen] = useState(false)
  const [resetting, setResetting] = useState(false)

  // The page renders after the browser looked for the fragment, so /settings#number is followed here.
  useEffect(() => {
    if (hash === '#number') document.getElementById('number')?.scrollIntoView({ block: 'start' })
  }, [hash])

  async function reset() {
    setResetting(true)
    try {
      await resetPreview()
      // Drafts and scroll offsets belong to the old data set.
      clearSessionKeys()
      await queryClient.invalidateQueries()
      await refresh()
      notify('Preview reset', 'The original fictional number, messages, and metrics are back.')
      navigate('/contacts')
    } catch {
      // A failed reset only ends the running state; the steps after the failure do not happen.
    } finally {
      setResetting(false)
    }
  }

  async function signOut() {
    await logout()
    clearSessionKeys()
    // Nothing of this member may show, even for an instant, to whoever signs in next.
    queryClient.clear()
    navigate('/', { replace: true })
  }

  return (
    <div className="space-y-5 px-4 pb-28 pt-6">
      <header>
        <Kicker className="text-orv-green">Preferences</Kicker>
        <h1 className="mt-1 text-2xl font-semibold text-orv-ink">Settings</h1>
      </header>

      <section aria-label="Account" className={card}>
        <p className="text-sm text-orv-gray">Signed in as</p>
        <p className="mt-1 text-lg font-semibold text-orv-ink">{user?.username}</p>
        {isPreview && (
          <span className="mt-2 inline-block rounded-full bg-orv-orangeSoft px-2.5 py-0.5 font-mono text-[11px] font-semibold tracking-[0.14em] text-orv-orange">
            FICTIONAL ACCOUNT
          </span>
        )}
      </section>

      <NumberSection />

      <CallSettingsCard className={card} />

      <MicrophoneCard className={card} />

      <section aria-label="Windows desktop companion" className={card}>
        <h2 className="font-semibold text-orv-ink">Windows desktop companion</h2>
        <p className="mt-1 text-sm text-orv-gray">Optional call window, tray controls, and always-on-top calling controls for your PC.</p>
        <a
          href={DESKTOP_INSTALLER_URL}
          className="mt-4 inline-flex items-center gap-2 rounded-xl bg-orv-green px-4 py-2.5 text-sm font-semibold text-black hover:brightness-110"
        >
          <Download aria-hidden className="size-4" />
          Download for Windows
        </a>
        <p className="mt-3 text-xs text-orv-gray">Windows alpha. Optional; sign in with the same Orvane account after installation.</p>
      </section>

      <LinksSettingsCard className={card} />

      {isPreview && (
        <section aria-label="Preview controls" className={card}>
          <h2 className="font-semibold text-orv-ink">Preview controls</h2>
          <p className="mt-1 text-sm text-orv-gray">Restore the fictional account to its original number, conversations, and usage.</p>
          <button
            type="button"
            onClick={() => void reset()}
            disabled={resetting}
            className="mt-4 inline-flex items-center gap-2 rounded-xl border border-orv-line px-4 py-2.5 text-sm font-semibold text-orv-ink hover:bg-orv-raised disabled:opacity-50"
          >
            <RotateCcw aria-hidden className="size-4" />
            {resetting ? 'Resetting…' : 'Reset preview'}
          </button>
        </section>
      )}

      <section aria-label="Account deletion" className={card}>
        <button
          type="button"
          disabled
          className="inline-flex cursor-not-allowed items-center gap-2 rounded-xl border border-red-500/30 px-4 py-2.5 text-sm font-semibold text-red-400 opacity-50"
        >
          <Trash2 aria-hidden className="size-4" />
          Delete Account
        </button>
        <p className="mt-3 flex items-start gap-2 text-xs text-orv-gray">
          <TriangleAlert aria-hidden className="size-4 shrink-0 text-orv-orange" />
          Account deletion is not available during the invite-only alpha.
        </p>
      </section>

      <button
        type="button"
        onClick={() => void signOut()}
        className="flex w-full items-center justify-center gap-2 rounded-2xl border border-orv-line bg-orv-panel px-4 py-3 text-sm font-semibold text-orv-ink hover:bg-orv-raised"
      >
        <LogOut aria-hidden className="size-4" />
        {isPreview ? 'Exit Preview' : 'Log Out'}
      </button>

      <button
        type="button"
        onClick={() => setAboutOpen(true)}
        className="flex w-full items-center gap-3 rounded-2xl border border-orv-line bg-orv-panel px-4 py-3 text-left text-sm font-semibold text-orv-ink hover:bg-orv-raised"
      >
        <Flame aria-hidden className="size-4 text-orv-green" />
        <span className="flex-1">About Orvane</span>
        <ChevronRight aria-hidden className="size-4 text-orv-gray" />
      </button>

      <AboutDialog open={aboutOpen} onOpenChange={setAboutOpen} />
    </div>
  )
}
