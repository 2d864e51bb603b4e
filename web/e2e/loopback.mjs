// Both test servers listen the same way: loopback only, a free port unless one is given,
// and a close that does not wait for the browser's idle keep-alive connections.

/** Starts `server` listening; answers its URL, its port, and `close()`. */
export async function listenOnLoopback(server, { host = '127.0.0.1', port = 0, beforeClose = () => undefined } = {}) {
  await new Promise((resolve, reject) => {
    server.once('error', reject)
    server.listen(port, host, resolve)
  })
  const address = server.address()
  return {
    url: `http://${host}:${address.port}`,
    port: address.port,
    async close() {
      beforeClose()
      server.closeAllConnections()
      await new Promise((resolve) => server.close(resolve))
    },
  }
}
