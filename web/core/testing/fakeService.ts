import { vi, type Mock } from 'vitest'
import type { ApiServiceClient, ServiceClient } from '../service'
import type { ServerEvent } from '../records'

// The one service double of the unit tests. Every operation is a spy; one the test did not set
// up answers with an error naming it, and the test fails when it ends (test-setup.ts), even where
// the code under test caught that error (a query shows it as a failed load), so a call the code should not make,
// or a setup a test forgot, never passes unnoticed.

type Groups = Omit<ApiServiceClient, 'mode' | 'publicPreviewEnabled'>
type GroupName = keyof Groups
type Operation = (...args: never[]) => unknown
type Operations<Group> = { [Name in keyof Group as Group[Name] extends Operation ? Name : never]-?: Group[Name] }
type Spies<Group> = { [Name in keyof Operations<Group>]: Operations<Group>[Name] extends (...args: infer A) => infer R ? Mock<(...args: A) => R> : never }

export type Overrides = { [Group in GroupName]?: Partial<Groups[Group]> }

/** A service client whose operations are spies, with the event stream under the test's control. */
export type FakeService = ServiceClient & { [Group in GroupName]: Spies<Groups[Group]> } & {
  /** Delivers an event to every subscriber, as the service's event stream would. */
  emit(event: ServerEvent): void
  /** How many subscriptions to the event stream are open. */
  subscribers(): number
}

// Every operation of the client, by group; optional ones (auth.knownSession) are left out, so the
// code under test sees them missing unless a test gives them.
const OPERATIONS: { [Group in Exclude<GroupName, 'events'>]: (keyof Operations<Groups[Group]>)[] } = {
  auth: ['session', 'login', 'register', 'enterPreview', 'logout'],
  numbers: ['mine', 'search', 'order', 'burn', 'release'],
  contacts: ['list', 'create'],
  messages: ['conversations', 'conversation', 'send'],
  voice: ['token', 'history', 'hangup', 'start', 'status', 'declineIncoming', 'incomingStatus'],
  voicemails: ['list', 'markRead', 'remove', 'audio'],
  admin: ['dashboard', 'updateConfig', 'generateCodes'],
  preview: ['reset'],
}

let unexpectedCalls: string[] = []

/** Fails the test that just ended if it called an operation it did not set up (the test set-up calls this after each test). */
export function checkUnexpectedCalls() {
  const calls = unexpectedCalls
  unexpectedCalls = []
  if (calls.length > 0) throw new Error(`operations the test did not set up were called: ${[...new Set(calls)].join(', ')}`)
}

function notSetUp(name: string) {
  return vi.fn((..._args: unknown[]) => {
    unexpectedCalls.push(name)
    return Promise.reject(new Error(`unexpected call: ${name}`))
  })
}

const asSpy = (operation: unknown) => (vi.isMockFunction(operation) ? operation : vi.fn(operation as Operation))

/**
 * A fake backend in the given runtime mode: only the operations in `overrides` answer (their
 * implementations, kept as spies); events come from `emit`.
 */
export function fakeService(mode: 'api' | 'preview', overrides: Overrides = {}, options: { publicPreviewEnabled?: boolean } = {}): FakeService {
  const client: Record<string, unknown> = { mode, publicPreviewEnabled: options.publicPreviewEnabled ?? mode === 'preview' }
  for (const [group, names] of Object.entries(OPERATIONS)) {
    const given: Record<string, unknown> = { ...overrides[group as GroupName] }
    client[group] = Object.fromEntries([
      ...names.map((name) => [name, name in given ? asSpy(given[name]) : notSetUp(`${group}.${name}`)]),
      ...Object.entries(given)
        .filter(([name]) => !(names as string[]).includes(name))
        .map(([name, operation]) => [name, asSpy(operation)]),
    ])
  }
  const handlers = new Set<(event: ServerEvent) => void>()
  client.events = {
    subscribe: asSpy(
      overrides.events?.subscribe ??
        ((handler: (event: ServerEvent) => void) => {
          handlers.add(handler)
          return () => {
            handlers.delete(handler)
          }
        }),
    ),
  }
  client.emit = (event: ServerEvent) => handlers.forEach((handler) => handler(event))
  client.subscribers = () => handlers.size
  return client as unknown as FakeService
}
