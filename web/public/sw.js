/* global self, caches, fetch, URL, Response */
// Offline shell: the network first, the cache only when the network fails. API traffic is never touched.
const CACHE = 'orv-shell-v4'
const SHELL = ['/', '/manifest.json', '/icons/orv.svg']

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)))
  self.skipWaiting()
})

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  )
})

self.addEventListener('fetch', (event) => {
  const { pathname } = new URL(event.request.url)
  if (pathname.startsWith('/api') || pathname.startsWith('/webhooks')) return
  event.respondWith(
    fetch(event.request).catch(async () => {
      const cache = await caches.open(CACHE)
      return (await cache.match(event.request)) || (await cache.match('/')) || Response.error()
    }),
  )
})
