import { useCallback, useLayoutEffect, useMemo, useRef, type CSSProperties, type ReactNode } from 'react'
import { useLocation } from 'react-router'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { DesktopCompanionSuggestion } from '../account/DesktopCompanionSuggestion'
import { UnreadWatcher } from '../attention/UnreadWatcher'
import { useComposerKeyboard } from '../messages/useComposerKeyboard'
import { useService } from '../core/service'
import { ShellContext, type ShellContextValue } from '../core/shell/context'
import { BottomNav } from './BottomNav'
import { ErrorNote, errorMessage } from '../core/shell/ErrorNote'
import { FrameHeader } from '../core/shell/FrameHeader'
import { usePreviewMarker, useLayoutLock } from '../core/shell/frameEffects'
import { frameMarks, isAdminRoute, isThreadRoute, isWideRoute, scrollsInFrame } from '../core/shell/frameRoutes'
import { mineQueryOptions } from '../core/shell/mineQuery'

/** The bottom navigation's height: its tabs and its bottom padding. */
const NAV_HEIGHT = 'calc(4rem + max(1rem, env(safe-area-inset-bottom)))'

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
  const scrolls = scrollsInFrame(pathname)
  const content = useRef<HTMLElement>(null)
  // Each screen that scrolls in the frame starts at its top.
  useLayoutEffect(() => {
    if (scrolls && content.current) content.current.scrollTop = 0
  }, [scrolls, pathname])
  const style = {
    '--orv-visual-viewport-height': `${keyboard.height}px`,
    '--orv-visual-viewport-top': `${keyboard.top}px`,
    // Room for the bottom navigation; a call dock can ask for more (style.css). A screen that
    // scrolls in the frame needs just the navigation's height, or it would scroll where it fits.
    '--orv-frame-bottom': admin ? '2rem' : scrolls ? NAV_HEIGHT : '7rem',
  } as CSSProperties

  return (
    <ShellContext.Provider value={shell}>
      <div className={`orv-frame flex min-h-screen flex-col${scrolls ? ' orv-frame-scrolls' : ''}`} style={style} {...frameMarks(pathname, keyboard.active)}>
        <FrameHeader hidden={composing} />
        <main ref={content} className={`mx-auto flex w-full flex-1 flex-col px-4 ${isWideRoute(pathname) ? 'max-w-6xl' : 'max-w-xl'}`}>
          {mineQuery.isError && <ErrorNote message={errorMessage(mineQuery.error)} className="mt-4" />}
          {children}
        </main>
        <UnreadWatcher>{(counts) => !admin && <BottomNav hidden={composing} counts={{ '/messages': counts.messages, '/voicemail': counts.voicemails }} />}</UnreadWatcher>
        <DesktopCompanionSuggestion />
      </div>
    </ShellContext.Provider>
  )
}
