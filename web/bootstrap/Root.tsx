import { CallControlPage } from '../callcontrol/CallControlPage'
import { AppShell } from '../core/shell/AppShell'
import { isInsideHost } from '../core/host/detect'

/** The host's call-control window shows its own page; everything else is the application. */
export function Root() {
  const callSurface = new URLSearchParams(window.location.search).get('call_surface') === '1'
  return isInsideHost() && callSurface ? <CallControlPage /> : <AppShell />
}
