import { ownDeviceListeners } from './devices'
import type { SdkCall } from './sdk'

// The provider's SDK leaves five things of every call behind for as long as its client lives,
// the first four each holding the whole call (its workers, peer connection, media and audio
// element):
// - each call object starts a watcher over the page's devices for its speaker, a "devicechange"
//   listener on the media devices that is never removed;
// - each call object hooks the client's session ("session.disconnected", to end the call with
//   the session), and the hook stays after the call has ended;
// - the objects for the call's members (ours and the far end's), which stay in the client's
//   table of instances and listen to its store;
// - the audio element that played the call keeps the far end's stream, and the browser keeps a
//   media element with a stream alive whether anything refers to it or not;
// - the call's row in the client store's component table (its room, session and member ids),
//   which nothing in the SDK removes: a day of calls grew the table by one row each.
// All of it goes here once the call is over; while it lives it stays, as the SDK wants it.

type Listener = EventListenerOrEventListenerObject

/** A call being made, waiting for the device watcher the SDK starts for it. */
interface Claim {
  over: boolean
  listener: [Listener, boolean | AddEventListenerOptions | undefined] | null
}

/** The SDK's emitter of its client's session events. */
export interface SessionEmitter {
  listeners(event: string): unknown[]
  off(event: string, listener: never): unknown
}

/** The SDK's table of the objects its client made: calls, their members. */
export interface InstanceTable {
  getAll(): [string, unknown][]
  remove(key: string): unknown
}

/** What of the client that makes a call is known (the SDK's own objects, read defensively). */
export interface CallMaker {
  session?: SessionEmitter | null
  instances?: InstanceTable | null
}

const SESSION_ENDED = 'session.disconnected'

export interface CallLeftovers {
  /** Makes a call through `making`; what the SDK leaves of the call is let go once it is over. */
  follow(making: () => Promise<SdkCall>, maker?: CallMaker): Promise<SdkCall>
}

/** The members of a call that is over: out of the table, and no longer listening to the store. */
function releaseMembers(call: SdkCall, instances: InstanceTable | null | undefined): void {
  // Our own member is kept by the call alone, outside the table.
  const self = (call as { selfMember?: { destroy?: unknown } | null }).selfMember
  if (self && typeof self.destroy === 'function') (self.destroy as () => void).call(self)
  const sessionId = call.roomSessionId
  if (!instances || !sessionId) return
  for (const [key, instance] of instances.getAll()) {
    const member = instance as { roomSessionId?: unknown; destroy?: unknown; hangup?: unknown } | null
    // A call of that session (this one, or one the SDK keeps beside it) is the SDK's to end.
    if (!member || typeof member !== 'object' || member === call || typeof member.hangup === 'function') continue
    if (member.roomSessionId !== sessionId) continue
    instances.remove(key)
    if (typeof member.destroy === 'function') (member.destroy as () => void).call(member)
  }
}

/** The client's store, as the call object exposes it (the SDK's own, read defensively). */
interface CallStore {
  getState(): { components?: { byId?: Record<string, unknown> } } | undefined
  dispatch(action: { type: string; payload: unknown }): unknown
}

/** The call's row leaves the store's component table, by the SDK's own clean-up action. */
function releaseComponent(call: SdkCall): void {
  const store = (call as { store?: Partial<CallStore> | null }).store
  const id = call.callId
  if (!id || !store || typeof store.getState !== 'function' || typeof store.dispatch !== 'function') return
  const rows = store.getState()?.components?.byId
  if (rows && Object.prototype.hasOwnProperty.call(rows, id)) store.dispatch({ type: 'components/cleanup', payload: { ids: [id] } })
}

/** The call's audio element stops holding the far end's stream, so the browser can let it go. */
function releaseAudio(call: SdkCall): void {
  const element = call.audioEl as { srcObject?: MediaProvider | null } | null | undefined
  if (element && 'srcObject' in element && element.srcObject) element.srcObject = null
}

/**
 * `media`: the page's media devices, where the SDK adds its watchers. `watchesSpeakers`: whether
 * the SDK starts one for each call here (it does where media elements can choose their output).
 * Our own code listens through `onDeviceChange` (devices.ts), which none of this touches.
 */
export function createCallLeftovers(media: EventTarget | null | undefined, watchesSpeakers: boolean): CallLeftovers {
  // Calls made whose watcher has not been added yet, oldest first: the SDK starts them in order.
  const waiting: Claim[] = []
  if (media && watchesSpeakers) {
    const add = media.addEventListener
    Object.defineProperty(media, 'addEventListener', {
      configurable: true,
      writable: true,
      value(this: EventTarget, type: string, listener: Listener | null, options?: boolean | AddEventListenerOptions) {
        const theirs = type === 'devicechange' && listener && !ownDeviceListeners.has(listener)
        const claim = theirs ? waiting.shift() : undefined
        if (claim) {
          // The call it was started for is over already: it would only keep that call.
          if (claim.over) return
          claim.listener = [listener as Listener, options]
        }
        add.call(this, type, listener, options)
      },
    })
  }

  // Session hooks already known to belong to a call, so that two calls made at once split them.
  const hooked = new WeakSet<object>()
  // A call's hook is the first one added while it is made: the SDK adds it as soon as the call
  // object exists, and one added later is another's (a disconnect waits on the same event).
  const hookSince = (session: SessionEmitter | null | undefined, before: Set<unknown>) =>
    (session?.listeners(SESSION_ENDED) ?? []).find((hook): hook is object => !before.has(hook) && typeof hook === 'function' && !hooked.has(hook))

  return {
    async follow(making, maker = {}) {
      const { session, instances } = maker
      const claim: Claim = { over: false, listener: null }
      if (media && watchesSpeakers) waiting.push(claim)
      const before = new Set(session?.listeners(SESSION_ENDED) ?? [])
      let call: SdkCall
      try {
        call = await making()
      } catch (error) {
        // No call object was made, so no watcher is coming for this one.
        const index = waiting.indexOf(claim)
        if (index >= 0) waiting.splice(index, 1)
        throw error
      }
      const hook = hookSince(session, before)
      if (hook) hooked.add(hook)
      call.once('destroy', () => {
        if (hook) session?.off(SESSION_ENDED, hook as never)
        claim.over = true
        if (claim.listener && media) {
          const [listener, options] = claim.listener
          media.removeEventListener('devicechange', listener, options)
          claim.listener = null
        }
        releaseAudio(call)
        releaseMembers(call, instances)
        releaseComponent(call)
      })
      return call
    },
  }
}
