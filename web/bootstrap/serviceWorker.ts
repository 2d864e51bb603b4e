// Development hosts never keep a worker: a cached page there would hide fresh builds.
const LOCAL_HOSTS = new Set(['localhost', '127.0.0.1'])

async function removeWorkersAndCaches(): Promise<void> {
  const registrations = await navigator.serviceWorker.getRegistrations()
  await Promise.all(registrations.map((registration) => registration.unregister()))
  if ('caches' in window) {
    const names = await caches.keys()
    await Promise.all(names.map((name) => caches.delete(name)))
  }
}

/** After the page has loaded: the offline worker everywhere but on development hosts. */
export function manageServiceWorker(): void {
  if (!('serviceWorker' in navigator)) return
  const local = LOCAL_HOSTS.has(window.location.hostname)
  window.addEventListener('load', () => {
    const done = local ? removeWorkersAndCaches() : navigator.serviceWorker.register('/sw.js')
    // The client works without the worker; a failure here changes nothing for the member.
    done.catch(() => undefined)
  })
}
