import { useState } from 'react'
import { isInsideHost } from '../../core/host/detect'

export const SAFARI_NOTICE_SEEN_KEY = 'orv_safari_call_notice_seen_v1'

/** Safari on iPhone, iPad or iPod; other browsers there name themselves in the user agent. */
export function isIosSafari(userAgent: string): boolean {
  return /iPhone|iPad|iPod/.test(userAgent) && userAgent.includes('Safari') && !/CriOS|FxiOS|EdgiOS/.test(userAgent)
}

function seen(): boolean {
  try {
    return localStorage.getItem(SAFARI_NOTICE_SEEN_KEY) !== null
  } catch {
    return false
  }
}

export function SafariNotice({ userAgent = typeof navigator === 'undefined' ? '' : navigator.userAgent }: { userAgent?: string }) {
  const [showing, setShowing] = useState(() => !isInsideHost() && isIosSafari(userAgent) && !seen())
  if (!showing) return null
  const dismiss = () => {
    try {
      localStorage.setItem(SAFARI_NOTICE_SEEN_KEY, '1')
    } catch {
      // Not remembered; it hides for this page all the same.
    }
    setShowing(false)
  }
  return (
    <div role="status" className="fixed inset-x-2 bottom-[5.25rem] z-40 flex items-center gap-3 rounded-2xl border border-orv-line bg-orv-raised p-3 text-sm text-orv-ink shadow-lg">
      <p className="flex-1">
        Safari calls work while Orvane stays active. iPhone system-call and background-call behavior needs the future native app.
      </p>
      <button type="button" onClick={dismiss} className="shrink-0 rounded-full bg-orv-green px-3 py-1.5 text-sm font-semibold text-black">
        Got it
      </button>
    </div>
  )
}
