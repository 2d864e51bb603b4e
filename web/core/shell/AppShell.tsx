import { BrowserRouter } from 'react-router'
import { CallSurfacePublisher } from '../../voice/CallSurfacePublisher'
import { VoiceProvider } from '../../voice/VoiceProvider'
import { AppRoutes } from './AppRoutes'
import { SessionProvider } from './SessionProvider'
import { Toaster } from './Toaster'

/** The application around the screens, from the outside in. */
export function AppShell() {
  return (
    <BrowserRouter>
      <SessionProvider>
        <VoiceProvider>
          <Toaster>
            <CallSurfacePublisher>
              <AppRoutes />
            </CallSurfacePublisher>
          </Toaster>
        </VoiceProvider>
      </SessionProvider>
    </BrowserRouter>
  )
}
