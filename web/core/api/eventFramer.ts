/**
 * Cuts the event stream's bytes into its records and hands back the JSON text of each record's
 * first "data: " line. Records end at a blank line; how the bytes arrive in chunks makes no
 * difference, a character split across two chunks included. A record the stream has not finished
 * yet stays buffered, so one cut off by a lost connection is dropped with its framer.
 */
export interface EventFramer {
  push(chunk: Uint8Array): string[]
}

/** The JSON of a record's first "data: " line; records without one carry no event. */
function recordData(record: string): string | undefined {
  return record
    .split('\n')
    .find((line) => line.startsWith('data: '))
    ?.slice('data: '.length)
}

export function createEventFramer(): EventFramer {
  const decoder = new TextDecoder()
  let buffer = ''
  return {
    push(chunk) {
      buffer += decoder.decode(chunk, { stream: true })
      const records = buffer.split('\n\n')
      buffer = records.pop() ?? ''
      return records.map(recordData).filter((data): data is string => data !== undefined)
    },
  }
}
