export function DesktopCompanionSuggestion() {
  return null
}
