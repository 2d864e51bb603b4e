import type { ReactNode } from 'react'
import { Check, Clock } from 'lucide-react'
import type { NumberOperation } from '../core/records'
import { Kicker } from './ui'

const DEFAULT_MESSAGE = 'Phone number provisioning is temporarily unavailable while account verification is completed.'

function Item({ icon, title, children }: { icon: ReactNode; title: string; children: ReactNode }) {
  return (
    <li className="flex items-start gap-3">
      <span className="mt-0.5 grid size-7 shrink-0 place-items-center rounded-full bg-orv-raised">{icon}</span>
      <span>
        <span className="block text-sm font-semibold text-orv-ink">{title}</span>
        <span className="block text-sm text-orv-gray">{children}</span>
      </span>
    </li>
  )
}

/** Shown while the carrier side is not ready: the account works, numbers wait. */
export function VerificationCard({ message, operation }: { message: string; operation: NumberOperation | null }) {
  return (
    <div className="orv-card space-y-4 rounded-3xl border border-orv-line bg-orv-panel p-5">
      <div className="flex items-start gap-3">
        <span className="grid size-10 shrink-0 place-items-center rounded-2xl bg-orv-orangeSoft text-orv-orange">
          <Clock aria-hidden className="size-5" />
        </span>
        <div>
          <Kicker className="text-orv-orange">Verification in progress</Kicker>
          <h3 className="mt-1 text-lg font-semibold text-orv-ink">Your invite is active.</h3>
          <p className="mt-1 text-sm text-orv-gray">{message || DEFAULT_MESSAGE}</p>
        </div>
      </div>
      <ul className="space-y-3">
        <Item icon={<Check aria-hidden className="size-4 text-orv-green" />} title="Your account is ready">
          No need to register again or request another invite.
        </Item>
        <Item icon={<Clock aria-hidden className="size-4 text-orv-gray" />} title="Number access is pending">
          Search, calling, and messaging will unlock only after carrier approval.
        </Item>
      </ul>
      {operation && (
        <p className="text-sm text-orv-gray">
          A previous number operation needs attention. Its state is <code className="font-mono text-orv-ink">{operation.status}</code>.
        </p>
      )}
    </div>
  )
}
