import { loadChunk } from '../../core/chunks'
import type { LoadVoiceSdk, SdkClient } from './sdk'

// The SDK hands out one client per page until that client is disconnected; a session that
// is still saying goodbye must finish before the next one asks for a client.
let leaving: Promise<unknown> = Promise.resolve()

// The provider's SDK is a separate chunk: nothing of it loads before calling is likely (the
// dialer shows) or the member enables calling or dials, and the preview never loads it.
export const loadSignalWireSdk: LoadVoiceSdk = async () => {
  const { SignalWire } = await loadChunk(() => import('@signalwire/js'))
  return {
    connect: async (options) => {
      // A disconnect that never completes (the SDK was between sockets) holds no one up for long.
      await Promise.race([leaving, new Promise((resolve) => setTimeout(resolve, 3_000))])
      // The SDK's own types describe room sessions in full; the engine uses a small part of them.
      const client = (await SignalWire(options as Parameters<typeof SignalWire>[0])) as unknown as SdkClient
      return {
        online: (params) => client.online(params),
        offline: () => client.offline(),
        dial: (params) => client.dial(params),
        disconnect: () => {
          const done = client.disconnect()
          leaving = done.catch(() => undefined)
          return done
        },
      }
    },
  }
}
