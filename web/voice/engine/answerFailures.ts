/** The SDK's own limit on an answer's negotiation; its failure comes as this message. */
export const ANSWER_SETUP_FAILURE = /^Call setup negotiation timed out after/

/**
 * The SDK starts an accepted offer's answer without waiting for it, so when that negotiation
 * does not complete within the SDK's limit (seen with a call hung up soon after it was answered
 * on a busy machine) its failure reaches nobody and surfaces as the page's uncaught error. The engine ends and reports
 * such a call itself; the failure is kept out of the page's errors.
 */
export function holdUnawaitedAnswerFailures(page: Pick<Window, 'addEventListener'>): void {
  page.addEventListener('unhandledrejection', (event) => {
    const reason: unknown = event.reason
    if (reason instanceof Error && ANSWER_SETUP_FAILURE.test(reason.message)) event.preventDefault()
  })
}
