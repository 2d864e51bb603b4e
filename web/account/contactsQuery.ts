import { queryOptions, useQuery } from '@tanstack/react-query'
import { queryKeys } from '../core/queryKeys'
import { useService, type ServiceClient } from '../core/service'

/** The address book, in the order the service returns it. */
export function contactsQuery(service: ServiceClient) {
  return queryOptions({
    queryKey: queryKeys.contacts(),
    queryFn: async () => (await service.contacts.list()).contacts,
  })
}

export function useContacts() {
  return useQuery(contactsQuery(useService()))
}
