import '@testing-library/jest-dom/vitest'
import { cleanup } from '@testing-library/react'
import { afterEach } from 'vitest'
import { checkUnexpectedCalls } from './core/testing/fakeService'

afterEach(() => {
  cleanup()
  localStorage.clear()
  sessionStorage.clear()
  checkUnexpectedCalls()
})
