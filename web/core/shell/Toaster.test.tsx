import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { act, render, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { useNotify } from './context'
import { TOAST_DURATION_MS, Toaster } from './Toaster'

function Buttons() {
  const notify = useNotify()
  return (
    <>
      <button onClick={() => { notify('First', 'one'); notify('Second', 'two') }}>twice</button>
      <button onClick={() => notify('Saved')}>once</button>
    </>
  )
}

const renderToaster = () => render(<Toaster><Buttons /></Toaster>)

describe('toasts', () => {
  beforeAll(() => {
    // jsdom has no pointer capture; the toast's swipe handling asks for it on every press.
    Element.prototype.hasPointerCapture ??= () => false
    Element.prototype.setPointerCapture ??= () => undefined
    Element.prototype.releasePointerCapture ??= () => undefined
  })

  afterEach(() => {
    vi.useRealTimers()
  })

  it('keeps only the second of two quick notifications', async () => {
    renderToaster()
    await userEvent.click(screen.getByRole('button', { name: 'twice' }))
    expect(screen.getByText('Second')).toBeInTheDocument()
    expect(screen.getByText('two')).toBeInTheDocument()
    expect(screen.queryByText('First')).not.toBeInTheDocument()
    expect(screen.getAllByRole('button', { name: 'Dismiss notification' })).toHaveLength(1)
  })

  it('closes on the dismiss button', async () => {
    renderToaster()
    await userEvent.click(screen.getByRole('button', { name: 'once' }))
    expect(screen.getByText('Saved')).toBeInTheDocument()
    await userEvent.click(screen.getByRole('button', { name: 'Dismiss notification' }))
    expect(screen.queryByText('Saved')).not.toBeInTheDocument()
  })

  it('closes by itself once its time is up', () => {
    vi.useFakeTimers()
    renderToaster()
    act(() => screen.getByRole('button', { name: 'once' }).click())
    act(() => vi.advanceTimersByTime(TOAST_DURATION_MS - 100))
    expect(screen.getByText('Saved')).toBeInTheDocument()
    act(() => vi.advanceTimersByTime(200))
    expect(screen.queryByText('Saved')).not.toBeInTheDocument()
  })
})
