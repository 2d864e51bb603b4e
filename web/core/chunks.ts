/**
 * What the member reads when a part of the client that loads on demand cannot be fetched: after
 * a release the server no longer has the files of the build this page came from, and only a
 * reload brings the page and its parts together again.
 */
export const CHUNK_GONE_MESSAGE = 'This part of Orvane could not be loaded. Orvane may have been updated since this page opened: reload to continue.'

export class ChunkGoneError extends Error {
  constructor() {
    super(CHUNK_GONE_MESSAGE)
    this.name = 'ChunkGoneError'
  }
}

/**
 * Runs a dynamic import. A module that cannot be fetched (browsers reject with a TypeError such
 * as "Failed to fetch dynamically imported module"), or the style sheet that comes with it (the
 * bundler's loader rejects with "Unable to preload CSS for …"), becomes a ChunkGoneError, whose
 * message the screens can show as it is.
 */
export async function loadChunk<T>(load: () => Promise<T>): Promise<T> {
  try {
    return await load()
  } catch (error) {
    if (error instanceof TypeError || (error instanceof Error && error.message.startsWith('Unable to preload CSS'))) throw new ChunkGoneError()
    throw error
  }
}
