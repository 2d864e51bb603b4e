import type { ReactNode } from 'react'
import { TriangleAlert } from 'lucide-react'

// Small pieces the messaging screens share.

export function FailureBox({ children, className = '' }: { children: ReactNode; className?: string }) {
  return (
    <div
      role="alert"
      className={`flex items-start gap-2 rounded-xl border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300 ${className}`}
    >
      <TriangleAlert aria-hidden className="mt-0.5 size-4 shrink-0" />
      <span>{children}</span>
    </div>
  )
}

export function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure)
}

/** The link of a conversation: its canonical number, URL-encoded. */
export function threadPath(remoteNumber: string): string {
  return `/messages/${encodeURIComponent(remoteNumber)}`
}

// The border turns green on focus beside the ring that every control shows.
export const fieldClass = 'orv-input w-full px-3 py-2.5 text-orv-ink placeholder:text-orv-gray/70 focus:border-orv-green'
