import type { ComponentType, SVGProps } from 'react'
import { Link, useLocation } from 'react-router'
import { Contact, MessageCircle, Settings, Voicemail } from 'lucide-react'
import { badgeText } from '../attention/unread'
import { isNavEntryActive } from '../core/shell/frameRoutes'

type Icon = ComponentType<SVGProps<SVGSVGElement> & { size?: number }>

/** The dial pad as ten dots: three rows of three and the zero centred below. */
export function KeypadGlyph({ size = 22, ...props }: SVGProps<SVGSVGElement> & { size?: number }) {
  const dots = [0, 1, 2].flatMap((row) => [0, 1, 2].map((col) => [5 + col * 7, 4 + row * 5.5]))
  dots.push([12, 20.5])
  return (
    <svg viewBox="0 0 24 24" width={size} height={size} fill="currentColor" aria-hidden="true" {...props}>
      {dots.map(([cx, cy]) => (
        <circle key={`${cx}-${cy}`} cx={cx} cy={cy} r={1.9} />
      ))}
    </svg>
  )
}

const entries: { to: string; label: string; icon: Icon }[] = [
  { to: '/contacts', label: 'Contacts', icon: Contact },
  { to: '/messages', label: 'Messages', icon: MessageCircle },
  { to: '/dialer', label: 'Call', icon: KeypadGlyph },
  { to: '/voicemail', label: 'Voicemail', icon: Voicemail },
  { to: '/settings', label: 'Settings', icon: Settings },
]

/** Unread counts shown on their tabs, by the tab's path. */
export type NavCounts = Partial<Record<string, number>>

export function BottomNav({ hidden, counts = {} }: { hidden: boolean; counts?: NavCounts }) {
  const { pathname } = useLocation()
  return (
    <nav
      aria-label="Primary"
      aria-hidden={hidden || undefined}
      className="safe-bottom fixed inset-x-0 bottom-0 z-40 border-t border-orv-line bg-orv-bg/95 pt-2 backdrop-blur"
    >
      <ul className="mx-auto grid max-w-xl grid-cols-5 px-2">
        {entries.map(({ to, label, icon: EntryIcon }) => {
          const active = isNavEntryActive(to, pathname)
          const count = counts[to] ?? 0
          return (
            <li key={to}>
              <Link
                to={to}
                aria-current={active ? 'page' : undefined}
                aria-label={count > 0 ? `${label}, ${count} unread` : undefined}
                className={`flex flex-col items-center gap-1 rounded-xl py-1.5 text-[0.7rem] font-medium ${
                  active ? 'text-orv-green' : 'text-orv-gray hover:text-orv-ink'
                }`}
              >
                <span className="relative">
                  <EntryIcon size={22} aria-hidden="true" />
                  {count > 0 && (
                    // The number is drawn by the style sheet: the link's name already says it,
                    // and its text must stay the label alone.
                    <span
                      aria-hidden="true"
                      data-count={badgeText(count)}
                      className="absolute -top-1.5 left-3.5 min-w-[1.1rem] rounded-full bg-orv-green px-1 text-center font-mono text-[0.6rem] leading-[1.1rem] font-semibold text-black after:content-[attr(data-count)]"
                    />
                  )}
                </span>
                {label}
              </Link>
            </li>
          )
        })}
      </ul>
    </nav>
  )
}
