// Records left out of a list because nothing of them could be shown or acted on. The count goes
// to whoever listens (the voice debug log), so a short list can be told from a lost record.

export type DroppedRecordsListener = (kind: string, dropped: number, total: number) => void

const listeners = new Set<DroppedRecordsListener>()

/** Listens for dropped records until the returned function is called. */
export function onDroppedRecords(listener: DroppedRecordsListener): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

export function reportDroppedRecords(kind: string, dropped: number, total: number): void {
  if (dropped <= 0) return
  for (const listener of listeners) listener(kind, dropped, total)
}
