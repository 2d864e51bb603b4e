// Shared by the layout checks: a preview page at a given size, a simulated call, the navigation.
import { newContext, openPreviewSession, targets } from './fixtures.mjs'

export async function previewPage(browser, options, path) {
  const context = await newContext(browser, options)
  const page = await context.newPage()
  await openPreviewSession(page)
  await page.goto(`${targets.preview}${path}`)
  return page
}

export async function startCall(page) {
  const main = page.getByRole('main')
  await main.getByRole('button', { name: 'Enable calling' }).click()
  await main.getByRole('button', { name: 'Start call' }).click()
  const dock = page.getByRole('region', { name: 'Active call' })
  await dock.getByText(/^Connected/).waitFor()
  return dock
}

export const nav = (page) => page.getByRole('navigation', { name: 'Primary' })
export async function go(page, label, url) {
  await nav(page).getByRole('link', { name: label }).click()
  await page.waitForURL(url)
}
