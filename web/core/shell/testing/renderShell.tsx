import type { ReactNode } from 'react'
import { render } from '@testing-library/react'
import { QueryClient, QueryClientProvider } from '@tanstack/react-query'
import { MemoryRouter, useLocation } from 'react-router'
import { ServiceProvider, type ServiceClient } from '../../service'

/** Shows where the router is, so tests can read the path, query and fragment. */
export function LocationProbe() {
  const { pathname, search, hash } = useLocation()
  return <output data-testid="location">{`${pathname}${search}${hash}`}</output>
}

export function renderWithService(service: ServiceClient, url: string, ui: ReactNode) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 10_000 } } })
  return render(
    <QueryClientProvider client={queryClient}>
      <ServiceProvider value={service}>
        <MemoryRouter initialEntries={[url]}>
          {ui}
          <LocationProbe />
        </MemoryRouter>
      </ServiceProvider>
    </QueryClientProvider>,
  )
}
