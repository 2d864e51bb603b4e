export function DialerScreen() {
  return (
    <section className="px-4 py-6">
      <h1 className="text-2xl font-semibold">Call</h1>
    </section>
  )
}
