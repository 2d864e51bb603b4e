import { createApiService } from '../core/api/apiService'
import { PUBLIC_PREVIEW_ENABLED } from '../core/config'
import { createPreviewService } from '../core/preview/previewService'
import type { RuntimeMode } from '../core/runtimeMode'
import type { ServiceClient } from '../core/service'

/** The page's one client for its whole life, by the runtime mode decided at start. */
export function createServiceClient(mode: RuntimeMode): ServiceClient {
  return mode === 'preview' ? createPreviewService() : createApiService({ publicPreviewEnabled: PUBLIC_PREVIEW_ENABLED })
}
