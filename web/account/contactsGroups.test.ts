import { describe, expect, it } from 'vitest'
import { groupContacts } from './contactsGroups'
import { contact } from '../core/testing/fixtures'

const names = (list: string[]) => list.map((name, index) => contact(index + 1, name, `+1312555010${index}`))
const shape = (list: string[]) => groupContacts(names(list)).map((group) => [group.name, group.contacts.map((c) => c.name)])

describe('contact groups', () => {
  it.each([
    {
      case: 'digit groups first, others in order of appearance, leading spaces ignored',
      list: ['alice', 'Bob', '  carol', '9 Lives'],
      groups: [['9', ['9 Lives']], ['A', ['alice']], ['B', ['Bob']], ['C', ['  carol']]],
    },
    {
      case: 'digits ascending and list order kept inside a group',
      list: ['Zed', '7 Seas', 'zoe', '1 Up', 'Amy', '7 Dwarfs'],
      groups: [['1', ['1 Up']], ['7', ['7 Seas', '7 Dwarfs']], ['Z', ['Zed', 'zoe']], ['A', ['Amy']]],
    },
    { case: 'a blank name falls under #', list: ['   ', 'Ann', ''], groups: [['#', ['   ', '']], ['A', ['Ann']]] },
    { case: 'no contacts, no groups', list: [], groups: [] },
  ])('$case', ({ list, groups }) => {
    expect(shape(list)).toEqual(groups)
  })
})
