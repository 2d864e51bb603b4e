const KEYS: [string, string][] = [
  ['1', ''],
  ['2', 'ABC'],
  ['3', 'DEF'],
  ['4', 'GHI'],
  ['5', 'JKL'],
  ['6', 'MNO'],
  ['7', 'PQRS'],
  ['8', 'TUV'],
  ['9', 'WXYZ'],
  ['*', ''],
  ['0', '+'],
  ['#', ''],
]

/** The dial pad edits the dialled text only; no tones reach a call. */
export function Keypad({ onPress }: { onPress(key: string): void }) {
  return (
    <div role="group" aria-label="Dial pad" className="grid grid-cols-[repeat(3,var(--orv-key))] gap-[0.625rem]">
      {KEYS.map(([key, letters]) => (
        <button
          key={key}
          type="button"
          aria-label={`Dial ${key}`}
          onClick={() => onPress(key)}
          className="flex size-[var(--orv-key)] select-none flex-col items-center justify-center rounded-full border border-orv-line bg-orv-panel text-orv-ink hover:bg-orv-raised active:bg-orv-line"
        >
          <span className="font-mono text-2xl leading-none">{key}</span>
          <span className="mt-1 h-3 text-[0.6rem] tracking-[0.2em] text-orv-gray">{letters || '\u00a0'}</span>
        </button>
      ))}
    </div>
  )
}
