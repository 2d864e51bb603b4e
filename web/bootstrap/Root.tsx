import { Suspense } from 'react'
import { AppShell } from '../app/AppShell'
import { ChunkBoundary } from '../core/shell/ChunkBoundary'
import { lazyScreen } from '../core/shell/lazyScreen'
import { isInsideHost } from '../core/host/detect'

// Only the host's call-control window shows this page, so the application does not carry it.
const CallControl = lazyScreen(() => import('../callcontrol/CallControlPage'), (m) => m.CallControlPage)

/** The host's call-control window shows its own page; everything else is the application. */
export function Root() {
  const callSurface = new URLSearchParams(window.location.search).get('call_surface') === '1'
  return isInsideHost() && callSurface ? (
    <ChunkBoundary>
      <Suspense fallback={null}>
        <CallControl.Screen />
      </Suspense>
    </ChunkBoundary>
  ) : (
    <AppShell />
  )
}
