import { Flame, MessageSquare, Shield, TriangleAlert, type LucideIcon } from 'lucide-react'

// Addresses of the service's own pages, fixed when the client is built. Each can be set on
// its own; otherwise it lies under the app origin.
const env = import.meta.env

function trimSlash(origin: string): string {
  return origin.replace(/\/+$/, '')
}

export const APP_ORIGIN: string = trimSlash(env.VITE_APP_ORIGIN || 'https://app.orvane.example')

function address(configured: string | undefined, path: string): string {
  return configured || `${APP_ORIGIN}${path}`
}

/** The Windows companion's installer; the version in the name is the desktop host's. */
export const DESKTOP_INSTALLER_URL = address(env.VITE_DESKTOP_INSTALLER_URL, '/downloads/Orvane_0.1.4_x64-setup.exe')

export interface AboutLink {
  title: string
  description: string
  icon: LucideIcon
  href: string
}

export const ABOUT_LINKS: readonly AboutLink[] = [
  {
    title: 'Orvane website',
    description: 'Service overview and public company identity',
    icon: Flame,
    href: address(env.VITE_WEBSITE_URL, '/'),
  },
  {
    title: 'Terms of Service',
    description: 'Service rules, permitted use, enforcement, and company rights',
    icon: Shield,
    href: address(env.VITE_TERMS_URL, '/terms'),
  },
  {
    title: 'Privacy Policy',
    description: 'How Orvane collects, uses, shares, and retains information',
    icon: Shield,
    href: address(env.VITE_PRIVACY_URL, '/privacy'),
  },
  {
    title: 'SMS Consent & Disclosures',
    description: 'Messaging consent flow, recipient rights, STOP, and HELP',
    icon: MessageSquare,
    href: address(env.VITE_SMS_CONSENT_URL, '/sms-consent'),
  },
  {
    title: '911 & Emergency Disclaimer',
    description: 'Orvane cannot reach 911 or other three-digit services',
    icon: TriangleAlert,
    href: address(env.VITE_EMERGENCY_URL, '/emergency'),
  },
  {
    title: 'Third-Party Software Notices',
    description: 'Required notices for software and fonts distributed in the app',
    icon: Shield,
    href: address(env.VITE_NOTICES_URL, '/third-party-notices'),
  },
]
