// Builds the web client into a folder of its own with Vite, as a release would.
import { spawn } from 'node:child_process'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

const webDir = dirname(dirname(fileURLToPath(import.meta.url)))

/** Builds into outDir (emptied first) with the given extra environment, such as VITE_ settings. */
export function buildClient(outDir, env) {
  return new Promise((resolve, reject) => {
    const vite = join(webDir, 'node_modules', 'vite', 'bin', 'vite.js')
    const child = spawn(process.execPath, [vite, 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'error'], {
      cwd: webDir,
      env: { ...process.env, ...env },
      stdio: ['ignore', 'inherit', 'inherit'],
    })
    child.on('error', reject)
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`vite build for ${outDir} exited with ${code}`))))
  })
}
