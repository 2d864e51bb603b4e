import { queryOptions, useQuery, useQueryClient } from '@tanstack/react-query'
import { queryKeys } from '../core/queryKeys'
import { useService, type ServiceClient } from '../core/service'

// Another ServiceClient (another page root) must load its own dashboard, never show the last one's.
const serviceIds = new WeakMap<ServiceClient, number>()
let lastServiceId = 0
function serviceId(service: ServiceClient): number {
  let id = serviceIds.get(service)
  if (id === undefined) {
    lastServiceId += 1
    id = lastServiceId
    serviceIds.set(service, id)
  }
  return id
}

export function dashboardQueryOptions(service: ServiceClient) {
  return queryOptions({
    queryKey: queryKeys.adminDashboard(serviceId(service)),
    queryFn: () => service.admin.dashboard(),
    // The console keeps nothing between visits: it loads afresh every time it is shown,
    // and otherwise only after its own changes, never by itself.
    gcTime: 0,
    retry: false,
    refetchOnReconnect: false,
  })
}

/** The operator dashboard and a reload that the console's own changes call. */
export function useDashboard() {
  const service = useService()
  const queryClient = useQueryClient()
  const options = dashboardQueryOptions(service)
  const query = useQuery(options)
  // A change made while the first load still runs needs a load that starts after it; the
  // cache would otherwise hand back the running one, which may not include the change.
  const reload = async () => {
    await queryClient.cancelQueries({ queryKey: options.queryKey })
    await queryClient.invalidateQueries({ queryKey: options.queryKey })
  }
  return { service, query, reload }
}
