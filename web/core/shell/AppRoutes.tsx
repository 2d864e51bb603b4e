import { Navigate, Outlet, Route, Routes, useSearchParams } from 'react-router'
import { ContactsScreen } from '../../account/ContactsScreen'
import { SettingsScreen } from '../../account/SettingsScreen'
import { MessagesScreen } from '../../messages/MessagesScreen'
import { OperatorConsole } from '../../operator/OperatorConsole'
import { DialerScreen } from '../../voice/DialerScreen'
import { VoicemailScreen } from '../../voice/VoicemailScreen'
import { useSession } from './context'
import { Frame } from './Frame'
import { LoadingScreen } from './LoadingScreen'
import { PreviewEntryScreen } from './PreviewEntryScreen'
import { SignInScreen } from './SignInScreen'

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
  return (
    <Frame>
      <Outlet />
    </Frame>
  )
}

function OperatorsOnly() {
  const { user } = useSession()
  return user?.is_admin ? <OperatorConsole /> : <Navigate to="/contacts" replace />
}

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<Start />} />
      <Route path="/register" element={<Register />} />
      <Route path="/preview" element={<PreviewEntryScreen />} />
      <Route element={<Guarded />}>
        <Route path="/number" element={<Navigate to={{ pathname: '/settings', hash: '#number' }} replace />} />
        <Route path="/messages" element={<MessagesScreen />} />
        <Route path="/messages/:phone" element={<MessagesScreen />} />
        <Route path="/contacts" element={<ContactsScreen />} />
        <Route path="/dialer" element={<DialerScreen />} />
        <Route path="/dialer/:phone" element={<DialerScreen />} />
        <Route path="/voicemail" element={<VoicemailScreen />} />
        <Route path="/call" element={<Navigate to="/dialer" replace />} />
        <Route path="/call/:phone" element={<DialerScreen />} />
        <Route path="/settings" element={<SettingsScreen />} />
        <Route path="/admin" element={<OperatorsOnly />} />
      </Route>
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  )
}
