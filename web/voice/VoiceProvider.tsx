import type { ReactNode } from 'react'

export function VoiceProvider({ children }: { children: ReactNode }) {
  return children
}

export function useVoice(): never {
  throw new Error('Calling is not available yet')
}
