import { Search } from 'lucide-react'

/** A search box that filters a list as the member types; Escape empties it. */
export function SearchField({ label, value, onChange, className = '' }: { label: string; value: string; onChange(value: string): void; className?: string }) {
  return (
    <label className={`flex items-center gap-2 rounded-xl border border-orv-line bg-orv-bg px-3 focus-within:border-orv-green ${className}`}>
      <Search aria-hidden className="size-4 shrink-0 text-orv-gray" />
      <input
        type="search"
        aria-label={label}
        placeholder="Search"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          // With text in it, Escape only clears the field; an empty field lets Escape go on.
          if (event.key === 'Escape' && value) {
            event.preventDefault()
            event.stopPropagation()
            onChange('')
          }
        }}
        className="h-10 min-w-0 flex-1 bg-transparent text-sm text-orv-ink outline-none placeholder:text-orv-gray"
      />
    </label>
  )
}
