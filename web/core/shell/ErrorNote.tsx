import { TriangleAlert } from 'lucide-react'

/** A service refusal or failure, shown with the error's own message. */
export function ErrorNote({ message, className = '' }: { message: string; className?: string }) {
  return (
    <div role="alert" className={`flex items-start gap-2 rounded-xl border border-red-500/40 bg-red-950/40 px-3 py-2.5 text-sm text-red-200 ${className}`}>
      <TriangleAlert size={18} className="mt-0.5 shrink-0 text-red-400" aria-hidden="true" />
      <span>{message}</span>
    </div>
  )
}

export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message
  if (typeof error === 'object' && error && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message
  }
  return String(error)
}
