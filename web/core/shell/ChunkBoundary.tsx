import { Component, type ReactNode } from 'react'
import { AlertCircle } from 'lucide-react'
import { CHUNK_GONE_MESSAGE, ChunkGoneError } from '../chunks'

/** Said in place of a screen or dialog whose code the server no longer has. */
export function ChunkGoneNotice() {
  return (
    <div className="p-4">
      <p role="alert" className="mx-auto flex max-w-md items-start gap-2 rounded-xl border border-red-900 bg-red-950/40 p-3 text-sm text-red-300">
        <AlertCircle size={18} className="mt-0.5 shrink-0" aria-hidden="true" />
        <span className="flex-1">{CHUNK_GONE_MESSAGE}</span>
        <button type="button" onClick={() => window.location.reload()} className="shrink-0 rounded-full bg-orv-raised px-3 py-1 font-medium text-orv-ink hover:bg-orv-line">
          Reload
        </button>
      </p>
    </div>
  )
}

interface Props {
  children: ReactNode
  /** A new value (the member went elsewhere) clears the notice and renders the children again. */
  resetKey?: string
}

/**
 * Catches a lazily loaded part whose code is gone (a release replaced the files this page came
 * from) and offers a reload in its place, so the rest of the page goes on working. Any other
 * failure goes on to the boundary above.
 */
export class ChunkBoundary extends Component<Props, { failure: { error: unknown } | null }> {
  override state: { failure: { error: unknown } | null } = { failure: null }

  static getDerivedStateFromError(error: unknown) {
    return { failure: { error } }
  }

  override componentDidUpdate(previous: Props) {
    if (previous.resetKey !== this.props.resetKey && this.state.failure) this.setState({ failure: null })
  }

  override render() {
    const { failure } = this.state
    if (!failure) return this.props.children
    if (failure.error instanceof ChunkGoneError) return <ChunkGoneNotice />
    throw failure.error
  }
}
