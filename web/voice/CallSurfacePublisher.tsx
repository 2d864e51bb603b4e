import type { ReactNode } from 'react'

export function CallSurfacePublisher({ children }: { children: ReactNode }) {
  return children
}
