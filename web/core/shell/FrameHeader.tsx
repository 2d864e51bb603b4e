import { Link, useLocation } from 'react-router'
import { Shield } from 'lucide-react'
import { useSession } from './context'
import { isAdminRoute } from './frameRoutes'
import { Logo } from './Logo'

export function FrameHeader({ hidden }: { hidden: boolean }) {
  const { user, isPreview } = useSession()
  const onAdmin = isAdminRoute(useLocation().pathname)
  return (
    <header
      aria-hidden={hidden || undefined}
      className="sticky top-0 z-40 border-b border-orv-line bg-orv-bg/90 backdrop-blur"
    >
      <div className="mx-auto flex h-14 max-w-6xl items-center justify-between gap-3 px-4">
        <Link to="/contacts" aria-label="Open contacts" className="rounded-xl">
          <Logo compact />
        </Link>
        <div className="flex items-center gap-2">
          {isPreview && (
            <span className="rounded-full border border-orv-orange/40 bg-orv-orangeSoft px-2.5 py-1 font-mono text-[0.65rem] uppercase tracking-[0.16em] text-orv-orange">
              Preview
            </span>
          )}
          {user?.is_admin && (
            <Link
              to={onAdmin ? '/contacts' : '/admin'}
              title="Admin"
              aria-label={onAdmin ? 'Return to app' : 'Open admin'}
              className={`grid h-9 w-9 place-items-center rounded-xl border ${
                onAdmin ? 'border-orv-green bg-orv-greenSoft text-orv-green' : 'border-orv-line text-orv-gray hover:text-orv-ink'
              }`}
            >
              <Shield size={18} fill={onAdmin ? 'currentColor' : 'none'} aria-hidden="true" />
            </Link>
          )}
        </div>
      </div>
    </header>
  )
}
