export function OperatorConsole() {
  return (
    <section className="px-4 py-6">
      <h1 className="text-2xl font-semibold">Admin</h1>
    </section>
  )
}
