import { useRef } from 'react'
import { useFocusSuccessor } from '../core/focus'
import { useShell } from '../core/shell/context'
import { NumberCard } from './NumberCard'
import { NumberPicker } from './NumberPicker'
import { VerificationCard } from './VerificationCard'
import { numberSectionState } from './numberDisplay'
import { Kicker } from './ui'

function LoadingPlaceholder() {
  return (
    <div aria-busy="true" aria-label="Loading number" className="space-y-3">
      <div className="h-4 w-32 animate-pulse rounded bg-orv-raised" />
      <div className="h-40 animate-pulse rounded-3xl bg-orv-raised" />
      <div className="grid grid-cols-2 gap-3">
        <div className="h-20 animate-pulse rounded-2xl bg-orv-raised" />
        <div className="h-20 animate-pulse rounded-2xl bg-orv-raised" />
      </div>
    </div>
  )
}

/** The member's number: the active line, the picker, or the wait for carrier approval. */
export function NumberSection() {
  const { mine } = useShell()
  const state = numberSectionState(mine)
  const section = useRef<HTMLElement>(null)
  // After a burn or an order the control that was used is gone with its state; the new state's
  // main control takes the focus (the heading, where the new state has no control).
  useFocusSuccessor(state === 'loading' ? undefined : state, () => section.current?.querySelector<HTMLElement>('[data-main-control]'))
  return (
    <section ref={section} id="number" aria-labelledby={mine ? 'number-heading' : undefined} className="scroll-mt-20 space-y-3">
      {state === 'loading' || !mine ? (
        <LoadingPlaceholder />
      ) : (
        <>
          <div>
            <Kicker>Number management</Kicker>
            <h2
              id="number-heading"
              tabIndex={-1}
              data-main-control={state === 'pending' ? true : undefined}
              className="mt-1 text-xl font-semibold text-orv-ink outline-none"
            >
              {mine.number ? 'Your line is ready.' : 'Start with a number.'}
            </h2>
          </div>
          {state === 'active' && mine.number && <NumberCard status={mine} number={mine.number} />}
          {state === 'picker' && <NumberPicker simulated={Boolean(mine.telephony?.simulated)} />}
          {state === 'pending' && <VerificationCard message={mine.telephony?.message ?? ''} operation={mine.number_operation} />}
        </>
      )}
    </section>
  )
}
