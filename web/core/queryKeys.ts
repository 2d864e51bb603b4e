import type { RuntimeMode } from './runtimeMode'

// Every cached read has its key here. Invalidating a key also invalidates every longer
// key that begins with it (the cache's prefix matching), so ['conversations'] covers all numbers.
export const queryKeys = {
  mine: (mode: RuntimeMode) => ['mine', mode] as const,
  contacts: () => ['contacts'] as const,
  conversations: (numberId?: number | null) =>
    numberId === undefined ? (['conversations'] as const) : (['conversations', numberId] as const),
  conversation: (remoteNumber?: string) =>
    remoteNumber === undefined ? (['conversation'] as const) : (['conversation', remoteNumber] as const),
  callHistory: () => ['call-history'] as const,
  voicemails: () => ['voicemails'] as const,
  /** The operator dashboard, apart for each service client (each page root) that loads it. */
  adminDashboard: (serviceId: number) => ['admin-dashboard', serviceId] as const,
}
