import { Fragment, Suspense, useDeferredValue, useEffect } from 'react'
import { Navigate, Route, Routes, useLocation, useOutlet, useSearchParams } from 'react-router'
import { ContactsScreen } from '../account/ContactsScreen'
import { PhoneLinkRoute } from '../core/links/PhoneLinkRoute'
import { usePhoneLinks } from './usePhoneLinks'
import { ChunkBoundary } from '../core/shell/ChunkBoundary'
import { useSession } from '../core/shell/context'
import { Frame } from './Frame'
import { lazyScreen } from '../core/shell/lazyScreen'
import { LoadingScreen } from '../core/shell/LoadingScreen'
import { PreviewEntryScreen } from '../core/shell/PreviewEntryScreen'
import { ScreenPlaceholder } from '../core/shell/ScreenPlaceholder'
import { SignInScreen } from '../core/shell/SignInScreen'

// The address book is the first screen after sign-in and comes with the page; the others load
// when first opened, and in the background once a signed-in screen is up.
const Messages = lazyScreen(() => import('../messages/MessagesScreen'), (m) => m.MessagesScreen)
const Dialer = lazyScreen(() => import('../voice/DialerScreen'), (m) => m.DialerScreen)
const Voicemail = lazyScreen(() => import('../voice/VoicemailScreen'), (m) => m.VoicemailScreen)
const Settings = lazyScreen(() => import('../account/SettingsScreen'), (m) => m.SettingsScreen)
const Operator = lazyScreen(() => import('../operator/OperatorConsole'), (m) => m.OperatorConsole)
const LAZY_SCREENS = [Messages, Dialer, Voicemail, Settings, Operator]

/** Loads the code of every lazily loaded screen; a failed load is tried again when the screen opens. */
export function preloadScreens(): Promise<void> {
  return Promise.all(LAZY_SCREENS.map((screen) => screen.preload().catch(() => undefined))).then(() => undefined)
}

function usePreloadedScreens() {
  useEffect(() => {
    const preload = () => void preloadScreens()
    if (typeof window.requestIdleCallback === 'function') {
      const id = window.requestIdleCallback(preload, { timeout: 2000 })
      return () => window.cancelIdleCallback(id)
    }
    const id = window.setTimeout(preload, 200)
    return () => window.clearTimeout(id)
  }, [])
}

function Start() {
  const [params] = useSearchParams()
  return params.get('mode') === 'preview' ? <PreviewEntryScreen /> : <SignInScreen />
}

/** There is no registration form: the path only sends people where they belong. */
function Register() {
  const { user, loading } = useSession()
  if (loading) return <LoadingScreen />
  return <Navigate to={user ? '/contacts' : '/'} replace />
}

/** Signed-in screens: the loading screen during the session check, the frame once someone is in. */
function Guarded() {
  const { user, loading } = useSession()
  if (loading) return <LoadingScreen />
  if (!user) return <Navigate to="/" replace />
  return <SignedIn />
}

/** The lazily loaded screen a signed-in path shows, if any. */
function lazyScreenAt(pathname: string) {
  if (pathname.startsWith('/messages')) return Messages
  if (pathname.startsWith('/dialer') || pathname.startsWith('/call')) return Dialer
  if (pathname.startsWith('/voicemail')) return Voicemail
  if (pathname.startsWith('/settings')) return Settings
  if (pathname.startsWith('/admin')) return Operator
  return undefined
}

function SignedIn() {
  usePreloadedScreens()
  const links = usePhoneLinks()
  const { pathname } = useLocation()
  // Navigations render at once (the router's own transitions are off). A screen whose code is
  // still loading renders in the background instead: the screen on show stays until the next
  // is ready. Only a first screen with nothing before it shows the placeholder.
  const outlet = useOutlet()
  const deferred = useDeferredValue(outlet)
  const screen = lazyScreenAt(pathname)?.loaded() === false ? deferred : outlet
  return (
    <Frame>
      <ChunkBoundary resetKey={pathname}>
        <Suspense fallback={<ScreenPlaceholder />}>
          {/* A phone link opens its screen afresh, so the screen reads the drafts the link filled in. */}
          <Fragment key={links}>{screen}</Fragment>
        </Suspense>
      </ChunkBoundary>
    </Frame>
  )
}

function OperatorsOnly() {
  const { user } = useSession()
  return user?.is_admin ? <Operator.Screen /> : <Navigate to="/contacts" replace />
}

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<Start />} />
      <Route path="/register" element={<Register />} />
      <Route path="/preview" element={<PreviewEntryScreen />} />
      <Route path="/link" element={<PhoneLinkRoute />} />
      <Route element={<Guarded />}>
        <Route path="/number" element={<Navigate to={{ pathname: '/settings', hash: '#number' }} replace />} />
        <Route path="/messages" element={<Messages.Screen />} />
        <Route path="/messages/:phone" element={<Messages.Screen />} />
        <Route path="/contacts" element={<ContactsScreen />} />
        <Route path="/dialer" element={<Dialer.Screen />} />
        <Route path="/dialer/:phone" element={<Dialer.Screen />} />
        <Route path="/voicemail" element={<Voicemail.Screen />} />
        <Route path="/call" element={<Navigate to="/dialer" replace />} />
        <Route path="/call/:phone" element={<Dialer.Screen />} />
        <Route path="/settings" element={<Settings.Screen />} />
        <Route path="/admin" element={<OperatorsOnly />} />
      </Route>
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  )
}
