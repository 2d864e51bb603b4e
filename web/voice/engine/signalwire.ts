import { loadChunk } from '../../core/chunks'
import type { LoadVoiceSdk, SdkClient } from './sdk'

// The provider's SDK is a separate chunk: nothing of it loads before calling is likely (the
// dialer shows) or the member enables calling or dials, and the preview never loads it.
export const loadSignalWireSdk: LoadVoiceSdk = async () => {
  const { SignalWire } = await loadChunk(() => import('@signalwire/js'))
  return {
    connect: async (options) => {
      const client = await SignalWire(options as Parameters<typeof SignalWire>[0])
      // The SDK's own types describe room sessions in full; the engine uses a small part of them.
      return client as unknown as SdkClient
    },
  }
}
