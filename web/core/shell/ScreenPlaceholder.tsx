/** What the frame shows while a screen opened straight from the address bar loads its code. */
export function ScreenPlaceholder() {
  return (
    <div role="status" aria-label="Loading" aria-busy="true" className="mt-6 flex flex-col gap-3">
      <div className="h-3 w-20 animate-pulse rounded bg-orv-raised" />
      <div className="h-7 w-40 animate-pulse rounded bg-orv-raised" />
      <div className="h-28 animate-pulse rounded-3xl bg-orv-panel" />
    </div>
  )
}
