import { isInsideHost } from '../host/detect'

/** The host's fetch bridge, as its guest module exposes it. */
export interface HostHttpModule {
  hostFetch(url: string, init?: RequestInit): Promise<Response>
}

/**
 * The one way the client reaches the network. Inside the desktop host, pages may only talk to
 * the API through the host's fetch bridge; its guest module is a separate script loaded on first use.
 */
export async function transport(url: string, init?: RequestInit): Promise<Response> {
  if (!isInsideHost()) return fetch(url, init)
  const bridge: HostHttpModule = await import('../host/http')
  return bridge.hostFetch(url, init)
}
