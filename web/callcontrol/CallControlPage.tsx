export function CallControlPage() {
  return (
    <main className="grid min-h-screen place-items-center">
      <p>Waiting for a call…</p>
    </main>
  )
}
