import { Component, type ReactNode } from 'react'
import { showFatalError } from './fatalError'

/** Once anything below throws, nothing is rendered again and the fatal-error page takes over. */
export class ErrorBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false }

  static getDerivedStateFromError() {
    return { failed: true }
  }

  override componentDidCatch(error: unknown) {
    showFatalError(error)
  }

  override render() {
    return this.state.failed ? null : this.props.children
  }
}
