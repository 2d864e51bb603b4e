import { queryOptions } from '@tanstack/react-query'
import { queryKeys } from '../queryKeys'
import type { ServiceClient } from '../service'

/** The member's number status, which every framed screen receives. */
export function mineQueryOptions(service: ServiceClient) {
  return queryOptions({
    queryKey: queryKeys.mine(service.mode),
    queryFn: () => service.numbers.mine(),
    retry: false,
  })
}
