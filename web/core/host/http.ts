// The host's fetch bridge lands here with the desktop host's guest modules; until then a page
// inside the host cannot reach the API.
export async function hostFetch(_url: string, _init?: RequestInit): Promise<Response> {
  throw new Error('Host fetch bridge unavailable')
}
