/**
 * A caller of the fake service's control API at `url` (`/__fake/...`): resolves with its answer,
 * throws with its detail when it refuses.
 */
export function fakeControl(url) {
  return async function control(method, path, body) {
    const response = await fetch(`${url()}/__fake/${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    const answer = await response.json()
    if (!response.ok) throw new Error(`fake service ${method} ${path}: ${answer.detail ?? response.status}`)
    return answer
  }
}
