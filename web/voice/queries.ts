import { queryOptions, useQuery } from '@tanstack/react-query'
import { queryKeys } from '../core/queryKeys'
import { useService, type ServiceClient } from '../core/service'
import { usePageVisible } from '../core/pageVisibility'
import { useContacts } from '../account/contactsQuery'

/** The address book for matching numbers (the contacts area's one query); empty while loading or failed. */
export function useContactsList() {
  return useContacts().data ?? []
}

export function callHistoryQuery(service: ServiceClient) {
  return queryOptions({ queryKey: queryKeys.callHistory(), queryFn: () => service.voice.history(), retry: false })
}

/** Loaded only while the sheet is open; a result younger than the cache's freshness is shown as it is. */
export function useCallHistory(open: boolean) {
  const service = useService()
  return useQuery({ ...callHistoryQuery(service), enabled: open })
}

export const VOICEMAIL_RELOAD_MS = 30_000

export function voicemailsQuery(service: ServiceClient) {
  return queryOptions({ queryKey: queryKeys.voicemails(), queryFn: () => service.voicemails.list(), retry: false })
}

export function useVoicemails() {
  const service = useService()
  // No reload while the page is hidden: the cache would skip it anyway, but its timer would still
  // wake the page every 30 s all day in the tray. Shown again, the reloads start over.
  const visible = usePageVisible()
  return useQuery({ ...voicemailsQuery(service), refetchInterval: visible ? VOICEMAIL_RELOAD_MS : false, refetchIntervalInBackground: false })
}
