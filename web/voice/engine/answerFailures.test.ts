import { describe, expect, it, vi } from 'vitest'
import { holdUnawaitedAnswerFailures } from './answerFailures'

function pageWithHold() {
  let listener: ((event: PromiseRejectionEvent) => void) | undefined
  holdUnawaitedAnswerFailures({
    addEventListener: (type: string, handler: unknown) => {
      if (type === 'unhandledrejection') listener = handler as typeof listener
    },
  } as Pick<Window, 'addEventListener'>)
  return (reason: unknown) => {
    const event = { reason, preventDefault: vi.fn() }
    listener?.(event as unknown as PromiseRejectionEvent)
    return event.preventDefault.mock.calls.length > 0
  }
}

describe('failures of answers the SDK does not wait for', () => {
  it.each([
    ['the answer negotiation the SDK gave up on', new Error('Call setup negotiation timed out after 20s.'), true],
    ['another SDK failure', new Error('Renegotiation timed out after 10s.'), false],
    ['a failure of the page', new Error('Cannot read properties of undefined'), false],
    ['the same words not as an error', 'Call setup negotiation timed out after 20s.', false],
    ['nothing', undefined, false],
  ])('%s: kept out of the page errors: %s', (_case, reason, held) => {
    expect(pageWithHold()(reason)).toBe(held)
  })
})
