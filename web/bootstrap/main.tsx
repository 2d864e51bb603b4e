import './style.css'
import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <main className="min-h-screen bg-orv-bg text-orv-ink font-sans">Orvane</main>
  </StrictMode>,
)
