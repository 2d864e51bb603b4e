import { act, render, renderHook, screen } from '@testing-library/react'
import type { ReactNode } from 'react'
import { describe, expect, it, vi } from 'vitest'
import { ServiceProvider } from '../core/service'
import { SessionContext, type SessionContextValue } from '../core/shell/context'
import { createPreviewVoiceEngine } from './previewVoiceEngine'
import { fakeService } from '../core/testing/fakeService'
import { member as MEMBER } from '../core/testing/fixtures'
import { VoiceProvider, engineFor, useVoice } from './VoiceProvider'

function Status() {
  const voice = useVoice()
  return <output>{`${voice.status} ${voice.simulated ? 'simulated' : 'carrier'}`}</output>
}

const previewService = fakeService('preview')

function tree(user: SessionContextValue['user'], createEngine: typeof engineFor, children: ReactNode) {
  return (
    <ServiceProvider value={previewService}>
      <SessionContext.Provider value={{ user } as SessionContextValue}>
        <VoiceProvider createEngine={createEngine}>{children}</VoiceProvider>
      </SessionContext.Provider>
    </ServiceProvider>
  )
}

describe('the voice context', () => {
  it('refuses a reader outside it', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    expect(() => renderHook(() => useVoice())).toThrow('useVoice must be used inside VoiceProvider')
  })

  it('chooses the engine by the service mode, touching no provider or service before calling is enabled', () => {
    const api = fakeService('api')
    expect(engineFor(api).getState()).toMatchObject({ simulated: false, status: 'disabled' })
    expect(api.voice.token).not.toHaveBeenCalled()
    expect(engineFor(fakeService('preview')).getState()).toMatchObject({ simulated: true, status: 'disabled' })
  })

  it('starts a fresh engine when the member signs out or changes, tearing the old one down', async () => {
    const engines: ReturnType<typeof createPreviewVoiceEngine>[] = []
    const createEngine = () => {
      const engine = createPreviewVoiceEngine()
      vi.spyOn(engine, 'teardown')
      engines.push(engine)
      return engine
    }
    const view = render(tree(MEMBER, createEngine, <Status />))
    await act(() => engines[0].enableCalling())
    expect(screen.getByRole('status')).toHaveTextContent('ready simulated')

    view.rerender(tree(MEMBER, createEngine, <Status />))
    expect(engines).toHaveLength(1)

    view.rerender(tree(null, createEngine, <Status />))
    expect(engines).toHaveLength(2)
    expect(engines[0].teardown).toHaveBeenCalled()
    expect(screen.getByRole('status')).toHaveTextContent('disabled simulated')

    view.rerender(tree({ ...MEMBER, id: 2 }, createEngine, <Status />))
    expect(engines).toHaveLength(3)
    expect(engines[1].teardown).toHaveBeenCalled()
  })

  it('ends calls and registration when the page goes away', async () => {
    const engine = createPreviewVoiceEngine()
    const teardown = vi.spyOn(engine, 'teardown')
    render(tree(MEMBER, () => engine, <Status />))
    await act(() => engine.enableCalling())
    act(() => {
      window.dispatchEvent(new PageTransitionEvent('pagehide'))
    })
    expect(teardown).toHaveBeenCalledTimes(1)
    expect(screen.getByRole('status')).toHaveTextContent('disabled simulated')
  })
})
