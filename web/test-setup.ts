import '@testing-library/jest-dom/vitest'
import { cleanup, configure } from '@testing-library/react'
import { afterEach } from 'vitest'
import { checkUnexpectedCalls } from './core/testing/fakeService'

// findBy… and waitFor give up after a second by default, which a loaded two-core machine can miss
// while a screen's first render is still importing.
configure({ asyncUtilTimeout: 5_000 })

afterEach(() => {
  cleanup()
  localStorage.clear()
  sessionStorage.clear()
  checkUnexpectedCalls()
})
