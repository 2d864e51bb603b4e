import { useCallback, useMemo, type CSSProperties, type ReactNode } from 'react'
import { useLocation } from 'react-router'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { DesktopCompanionSuggestion } from '../../account/DesktopCompanionSuggestion'
import { useComposerKeyboard } from '../../messages/useComposerKeyboard'
import { useService } from '../service'
import { ShellContext, type ShellContextValue } from './context'
import { BottomNav } from './BottomNav'
import { ErrorNote, errorMessage } from './ErrorNote'
import { FrameHeader } from './FrameHeader'
import { usePreviewMarker, useLayoutLock } from './frameEffects'
import { frameMarks, isAdminRoute, isThreadRoute, isWideRoute } from './frameRoutes'
import { mineQueryOptions } from './mineQuery'

/** Everything around a signed-in screen: header, number status, navigation, locks and marks. */
export function Frame({ children }: { children: ReactNode }) {
  const service = useService()
  const queryClient = useQueryClient()
  const { pathname } = useLocation()
  usePreviewMarker()
  useLayoutLock()

  const mineQuery = useQuery(mineQueryOptions(service))
  const mine = mineQuery.isError ? null : (mineQuery.data ?? null)
  const refresh = useCallback(
    () => queryClient.refetchQueries({ queryKey: mineQueryOptions(service).queryKey, exact: true }),
    [queryClient, service],
  )
  const shell = useMemo<ShellContextValue>(() => ({ mine, refresh }), [mine, refresh])

  const thread = isThreadRoute(pathname)
  const keyboard = useComposerKeyboard(thread)
  const composing = thread && keyboard.active
  const admin = isAdminRoute(pathname)
  const style = {
    '--orv-visual-viewport-height': `${keyboard.height}px`,
    '--orv-visual-viewport-top': `${keyboard.top}px`,
    // Room for the bottom navigation; a call dock can ask for more (style.css).
    '--orv-frame-bottom': admin ? '2rem' : '7rem',
  } as CSSProperties

  return (
    <ShellContext.Provider value={shell}>
      <div className="orv-frame flex min-h-screen flex-col" style={style} {...frameMarks(pathname, keyboard.active)}>
        <FrameHeader hidden={composing} />
        <main className={`mx-auto flex w-full flex-1 flex-col px-4 ${isWideRoute(pathname) ? 'max-w-6xl' : 'max-w-xl'}`}>
          {mineQuery.isError && <ErrorNote message={errorMessage(mineQuery.error)} className="mt-4" />}
          {children}
        </main>
        {!admin && <BottomNav hidden={composing} />}
        <DesktopCompanionSuggestion />
      </div>
    </ShellContext.Provider>
  )
}
