export function MessagesScreen() {
  return (
    <section className="px-4 py-6">
      <h1 className="text-2xl font-semibold">Messages</h1>
    </section>
  )
}
