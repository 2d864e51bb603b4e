/** Service keys as labels: "burn_cooldown_hours" reads Burn Cooldown Hours. Non-letters stay as they are. */
export function humanizeKey(key: string): string {
  return key
    .replace(/_/g, ' ')
    .split(' ')
    .map((word) => (/^[a-z]/.test(word) ? word.charAt(0).toUpperCase() + word.slice(1) : word))
    .join(' ')
}
