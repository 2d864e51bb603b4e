import { Component, Suspense, type ReactNode } from 'react'
import { describe, expect, it, vi } from 'vitest'
import { render, screen } from '@testing-library/react'
import { CHUNK_GONE_MESSAGE } from '../chunks'
import { ChunkBoundary } from './ChunkBoundary'
import { lazyScreen } from './lazyScreen'

function Greeting() {
  return <h1>Hello</h1>
}

class Outer extends Component<{ children: ReactNode }, { message: string | null }> {
  override state = { message: null as string | null }
  static getDerivedStateFromError(error: Error) {
    return { message: error.message }
  }
  override render() {
    return this.state.message ? <p>Outer caught: {this.state.message}</p> : this.props.children
  }
}

function page(Screen: React.ComponentType, resetKey = '/a', Other: React.ComponentType = Greeting) {
  return (
    <Outer>
      <ChunkBoundary resetKey={resetKey}>
        <Suspense fallback={<p>Waiting</p>}>{resetKey === '/a' ? <Screen /> : <Other />}</Suspense>
      </ChunkBoundary>
    </Outer>
  )
}

describe('ChunkBoundary around a lazily loaded screen', () => {
  it('offers a reload, without the loader error, when the code is gone; another screen shows again after navigating', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    // What Chromium rejects with when the server answers 404 for a chunk.
    const gone = lazyScreen(() => Promise.reject(new TypeError('Failed to fetch dynamically imported module: http://x/assets/A-1.js')), () => Greeting)
    const { rerender } = render(page(gone.Screen))
    const alert = await screen.findByRole('alert')
    expect(alert).toHaveTextContent(CHUNK_GONE_MESSAGE)
    expect(document.body).not.toHaveTextContent(/dynamically imported|Outer caught/)

    const reload = vi.fn()
    vi.stubGlobal('location', { ...window.location, reload })
    screen.getByRole('button', { name: 'Reload' }).click()
    expect(reload).toHaveBeenCalledOnce()
    vi.unstubAllGlobals()

    rerender(page(gone.Screen, '/b'))
    expect(await screen.findByRole('heading', { name: 'Hello' })).toBeInTheDocument()
    expect(screen.queryByRole('alert')).toBeNull()
  })

  it('passes any other failure to the boundary above', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const broken = lazyScreen(() => Promise.reject(new Error('the screen threw while loading')), () => Greeting)
    render(page(broken.Screen))
    expect(await screen.findByText('Outer caught: the screen threw while loading')).toBeInTheDocument()
    expect(screen.queryByRole('alert')).toBeNull()
  })
})
