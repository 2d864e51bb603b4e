export function SettingsScreen() {
  return (
    <section className="px-4 py-6">
      <h1 className="text-2xl font-semibold">Settings</h1>
    </section>
  )
}
