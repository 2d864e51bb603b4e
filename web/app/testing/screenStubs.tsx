/**
 * Route tests check where the shell leads, not what the screens do there: each screen is
 * replaced by its heading, so changes inside a screen cannot break them.
 */
export function stubScreen(heading: string) {
  return function ScreenStub() {
    return <h1>{heading}</h1>
  }
}
