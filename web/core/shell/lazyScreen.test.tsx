import { Suspense } from 'react'
import { describe, expect, it } from 'vitest'
import { render, screen } from '@testing-library/react'
import { lazyScreen } from './lazyScreen'

function Greeting({ name }: { name: string }) {
  return <h1>Hello {name}</h1>
}

/** A module load that the test settles by hand. */
function deferredModule() {
  let settle: { resolve: (module: { Greeting: typeof Greeting }) => void; reject: (error: Error) => void } | undefined
  let loads = 0
  const load = () => {
    loads += 1
    return new Promise<{ Greeting: typeof Greeting }>((resolve, reject) => (settle = { resolve, reject }))
  }
  return { load, settle: () => settle!, loads: () => loads }
}

const shown = (element: React.ReactNode) => render(<Suspense fallback={<p>Waiting</p>}>{element}</Suspense>)

describe('lazyScreen', () => {
  it('shows the fallback until the code is there, then the screen with its props', async () => {
    const module = deferredModule()
    const { Screen } = lazyScreen(module.load, (m) => m.Greeting)
    shown(<Screen name="Ada" />)
    expect(screen.getByText('Waiting')).toBeInTheDocument()
    module.settle().resolve({ Greeting })
    expect(await screen.findByRole('heading', { name: 'Hello Ada' })).toBeInTheDocument()
  })

  it('renders at once, without the fallback, once preloaded; loads only once', async () => {
    const module = deferredModule()
    const { Screen, preload } = lazyScreen(module.load, (m) => m.Greeting)
    const first = preload()
    const second = preload()
    module.settle().resolve({ Greeting })
    await Promise.all([first, second])
    shown(<Screen name="Lin" />)
    expect(screen.getByRole('heading', { name: 'Hello Lin' })).toBeInTheDocument()
    expect(screen.queryByText('Waiting')).toBeNull()
    expect(module.loads()).toBe(1)
  })

  it('tries a failed load again', async () => {
    const module = deferredModule()
    const { preload } = lazyScreen(module.load, (m) => m.Greeting)
    const failed = preload()
    module.settle().reject(new Error('offline'))
    await expect(failed).rejects.toThrow('offline')
    const again = preload()
    module.settle().resolve({ Greeting })
    await again
    expect(module.loads()).toBe(2)
  })
})
