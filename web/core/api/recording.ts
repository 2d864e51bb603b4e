import { API_ORIGIN } from '../config'
import { tokenStore } from '../storage'
import { ApiError, bearer, discardBody, isSuccess } from './request'
import { transport } from './transport'

/** Downloads a voicemail recording; the caller owns the returned object URL and revokes it. */
export async function recordingUrl(id: number | string): Promise<string> {
  const token = tokenStore.get()
  const headers: Record<string, string> = token ? { Authorization: bearer(token) } : {}
  const response = await transport(`${API_ORIGIN}/api/voicemails/${id}/audio`, { method: 'GET', headers })
  if (!isSuccess(response.status)) {
    discardBody(response)
    throw new ApiError('Recording is unavailable', undefined, response.status)
  }
  return URL.createObjectURL(await response.blob())
}
