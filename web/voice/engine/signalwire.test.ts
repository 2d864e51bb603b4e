import { afterEach, beforeAll, describe, expect, it } from 'vitest'
import { vi } from 'vitest'
import { onDeviceChange } from './devices'
import type { IncomingCallNotification, SdkClient } from './sdk'

// The provider's SDK in the parts of its call objects that outlive a call, as its source has
// them: each call object hooks its client's session once and, a few steps after it is made,
// starts a "devicechange" watcher on the page's media devices for its speaker; both hold the
// call. Its audio element holds the far end's stream. Once joined, the call's members (our own,
// kept by the call, and the far end's, in the client's table of instances) listen to its store,
// and the store's component table has a row for the call that the SDK never removes.
const sdk = vi.hoisted(() => {
  type Handler = (...args: unknown[]) => void
  class Emitter {
    private handlers = new Map<string, Handler[]>()
    once(event: string, handler: Handler) {
      this.handlers.set(event, [...(this.handlers.get(event) ?? []), handler])
    }
    off(event: string, handler: Handler) {
      this.handlers.set(event, (this.handlers.get(event) ?? []).filter((h) => h !== handler))
    }
    listeners(event: string) {
      return [...(this.handlers.get(event) ?? [])]
    }
    emit(event: string) {
      const handlers = this.listeners(event)
      this.handlers.delete(event)
      for (const handler of handlers) handler()
    }
  }
  const session = new Emitter()
  /** The client's table of instances, as the SDK keeps it. */
  const instances = new Map<string, unknown>()
  const instanceMap = {
    getAll: () => [...instances.entries()],
    remove: (key: string) => instances.delete(key),
  }
  /** The members still listening to the client's store. */
  const listening = new Set<string>()
  /** The store's component table, with the SDK's own clean-up action. */
  const components = new Map<string, unknown>()
  const store = {
    getState: () => ({ components: { byId: Object.fromEntries(components) } }),
    dispatch(action: { type: string; payload: { ids: string[] } }) {
      if (action.type === 'components/cleanup') for (const id of action.payload.ids) components.delete(id)
    },
  }
  function makeMember(id: string, roomSessionId: string) {
    listening.add(id)
    return { memberId: id, roomSessionId, destroy: () => listening.delete(id) }
  }
  /** The calls whose speaker watcher heard a device change. */
  const heard: string[] = []
  let offer: ((notification: unknown) => void) | null = null

  /** Every call object made, so that a test that fails ends its calls all the same. */
  const made: { destroy(): void }[] = []
  function makeCall(id: string) {
    const events = new Emitter()
    const call = {
      id,
      callId: `leg-${id}`,
      store,
      audioEl: { srcObject: { id: `far-end-${id}` } as unknown, setSinkId: async () => undefined },
      once: (event: string, handler: Handler) => events.once(event, handler),
      on: () => undefined,
      start: async () => undefined,
      audioMute: async () => undefined,
      audioUnmute: async () => undefined,
      roomSessionId: undefined as string | undefined,
      selfMember: undefined as ReturnType<typeof makeMember> | undefined,
      /** The call joins the provider's session: its members come to be. */
      join(sessionId: string) {
        call.roomSessionId = sessionId
        call.selfMember = makeMember(`self-${id}`, sessionId)
        instances.set(`far-${id}`, makeMember(`far-${id}`, sessionId))
        instances.set(id, call)
        components.set(call.callId, { id: call.callId, roomSessionId: sessionId, memberId: `self-${id}` })
      },
      /** The SDK ends the call object: its "destroy" event. */
      destroy: () => events.emit('destroy'),
      /** Lets the watcher that the SDK starts for the call get as far as adding its listener. */
      watcherStarted: Promise.resolve(),
    }
    made.push(call)
    session.once('session.disconnected', () => call.destroy())
    call.watcherStarted = Promise.resolve()
      .then(() => undefined)
      .then(() => navigator.mediaDevices.addEventListener('devicechange', () => heard.push(id)))
    return call
  }

  const client = {
    online: async (params: { incomingCallHandlers: { websocket: (notification: unknown) => void } }) => {
      offer = params.incomingCallHandlers.websocket
      return {}
    },
    offline: async () => undefined,
    disconnect: async () => undefined,
    dial: async (params: { to: string }) => makeCall(params.to),
    __wsClient: { sessionEmitter: session, instanceMap },
  }
  return {
    session,
    instances,
    listening,
    components,
    made,
    heard,
    makeCall,
    SignalWire: async () => client,
    /** The relay offers a call: the page's handler gets the SDK's notification. */
    offer(id: string) {
      let made: ReturnType<typeof makeCall> | null = null
      offer?.({
        invite: {
          details: { callID: id, caller_id_number: '+13125550177' },
          accept: async () => (made = makeCall(id)),
          reject: async () => undefined,
        },
      })
      return () => made
    },
  }
})
vi.mock('@signalwire/js', () => ({ SignalWire: sdk.SignalWire }))

const { loadSignalWireSdk } = await import('./signalwire')
type ScriptedCall = ReturnType<typeof sdk.makeCall>

function deviceChange() {
  navigator.mediaDevices.dispatchEvent(new Event('devicechange'))
}

let client: SdkClient
let offered: IncomingCallNotification[] = []

beforeAll(async () => {
  // A browser whose media elements choose their output, so the SDK watches each call's speaker.
  Object.defineProperty(HTMLMediaElement.prototype, 'sinkId', { value: '', configurable: true })
  Object.defineProperty(navigator, 'mediaDevices', { value: new EventTarget(), configurable: true })
  client = await (await loadSignalWireSdk()).connect({ token: 'token' })
  await client.online({ incomingCallHandlers: { websocket: (notification) => offered.push(notification) } })
})

afterEach(() => {
  for (const call of sdk.made.splice(0)) call.destroy()
  sdk.heard.length = 0
  sdk.listening.clear()
  sdk.instances.clear()
  sdk.components.clear()
  offered = []
})

const dialled = async (to: string) => (await client.dial({ to, audio: true, video: false, negotiateAudio: true, negotiateVideo: false, userVariables: {} })) as unknown as ScriptedCall

describe('what the SDK leaves of a call', () => {
  it('stays while a dialled call lives and goes once it is over: speaker watcher, session hook and far-end audio', async () => {
    const call = await dialled('+13125550142')
    await call.watcherStarted
    deviceChange()
    expect(sdk.heard).toEqual(['+13125550142'])
    expect(sdk.session.listeners('session.disconnected')).toHaveLength(1)

    call.destroy()
    deviceChange()
    expect(sdk.heard).toEqual(['+13125550142'])
    expect(sdk.session.listeners('session.disconnected')).toHaveLength(0)
    expect(call.audioEl.srcObject).toBeNull()
  })

  it('lets the members and the store row of a call that is over go, and no others', async () => {
    const ended = await dialled('+13125550147')
    const running = await dialled('+13125550148')
    ended.join('session-a')
    running.join('session-b')
    await Promise.all([ended.watcherStarted, running.watcherStarted])
    ended.destroy()
    expect([...sdk.listening].sort()).toEqual(['far-+13125550148', 'self-+13125550148'])
    expect([...sdk.instances.keys()].sort()).toEqual(['+13125550147', '+13125550148', 'far-+13125550148'])
    expect([...sdk.components.keys()]).toEqual(['leg-+13125550148'])
    running.destroy()
    expect(sdk.listening.size).toBe(0)
    expect(sdk.components.size).toBe(0)
  })

  it('goes for an answered call too', async () => {
    const made = sdk.offer('inbound-1')
    expect(offered).toHaveLength(1)
    await offered[0].invite!.accept({ audio: true, video: false, negotiateAudio: true, negotiateVideo: false })
    const call = made()!
    call.join('session-inbound')
    await call.watcherStarted
    call.destroy()
    expect(sdk.listening.size).toBe(0)
    deviceChange()
    expect(sdk.heard).toEqual([])
    expect(sdk.session.listeners('session.disconnected')).toHaveLength(0)
    expect(call.audioEl.srcObject).toBeNull()
  })

  it('never keeps a watcher that the SDK starts only after its call ended', async () => {
    const call = await dialled('+13125550143')
    call.destroy()
    await call.watcherStarted
    deviceChange()
    expect(sdk.heard).toEqual([])
  })

  it('leaves the session hooks and watcher of a call still running when another ends', async () => {
    const first = await dialled('+13125550144')
    const second = await dialled('+13125550145')
    await Promise.all([first.watcherStarted, second.watcherStarted])
    second.destroy()
    deviceChange()
    expect(sdk.heard).toEqual(['+13125550144'])
    expect(sdk.session.listeners('session.disconnected')).toHaveLength(1)
    first.destroy()
  })

  it('leaves our own device listeners alone, made during a call or not', async () => {
    const heard: string[] = []
    const stopBefore = onDeviceChange(() => heard.push('before'))
    const call = await dialled('+13125550146')
    const stopDuring = onDeviceChange(() => heard.push('during'))
    await call.watcherStarted
    call.destroy()
    deviceChange()
    expect(heard).toEqual(['before', 'during'])
    stopBefore()
    stopDuring()
  })
})
