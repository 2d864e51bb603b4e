import './style.css'
import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { QueryClient, QueryClientProvider, notifyManager } from '@tanstack/react-query'
import { DEFAULT_RUNTIME_MODE } from '../core/config'
import { decideRuntimeMode } from '../core/runtimeMode'
import { ServiceProvider } from '../core/service'
import { ErrorBoundary } from './ErrorBoundary'
import { Root } from './Root'
import { createServiceClient } from './serviceClient'
import { manageServiceWorker } from './serviceWorker'

// Decided once, before anything renders; changing mode takes a new page load.
const service = createServiceClient(decideRuntimeMode({ url: new URL(window.location.href), defaultMode: DEFAULT_RUNTIME_MODE }))

// Screens put their own lists back where they were; the browser must not fight them.
if ('scrollRestoration' in window.history) window.history.scrollRestoration = 'manual'

// Query results reach the screens in the task that produced them, not a timer later. The
// preview's data is read locally, so its first screen paints with its content instead of a
// placeholder that a second paint replaces; answers from the network show a task sooner.
notifyManager.setScheduler(queueMicrotask)

const queryClient = new QueryClient({
  defaultOptions: { queries: { staleTime: 10_000, refetchOnWindowFocus: false, retry: false } },
})

manageServiceWorker()

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ErrorBoundary>
      <QueryClientProvider client={queryClient}>
        <ServiceProvider value={service}>
          <Root />
        </ServiceProvider>
      </QueryClientProvider>
    </ErrorBoundary>
  </StrictMode>,
)
