// The desktop host defines this object on the pages of its windows; its presence is how
// the client knows it runs inside the host (IPC bridge check).
export const IPC_GLOBAL = '__ORVANE_IPC__'

export function isInsideHost(): boolean {
  return typeof window !== 'undefined' && typeof (window as unknown as Record<string, unknown>)[IPC_GLOBAL] === 'object'
}
