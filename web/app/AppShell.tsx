import type { ReactNode } from 'react'
import { BrowserRouter } from 'react-router'
import { CallSurfacePublisher } from '../voice/CallSurfacePublisher'
import { VoiceProvider } from '../voice/VoiceProvider'
import { AppRoutes } from './AppRoutes'
import { SessionProvider } from '../core/shell/SessionProvider'
import { Toaster } from '../core/shell/Toaster'

/** Everything between the router and the routes, from the outside in. */
export function ShellProviders({ children }: { children: ReactNode }) {
  return (
    <SessionProvider>
      <VoiceProvider>
        <Toaster>
          <CallSurfacePublisher>{children}</CallSurfacePublisher>
        </Toaster>
      </VoiceProvider>
    </SessionProvider>
  )
}

export function AppShell() {
  // Navigations render at once rather than as interruptible transitions: the address bar
  // changes immediately, and while a transition rendered the last location, a second tap
  // could land in between and the preview marker of the first would replace the newer entry.
  return (
    <BrowserRouter useTransitions={false}>
      <ShellProviders>
        <AppRoutes />
      </ShellProviders>
    </BrowserRouter>
  )
}
