import { describe, expect, it } from 'vitest'
import { humanizeKey } from './humanizeKey'

describe('humanizeKey', () => {
  it.each([
    ['burn_cooldown_hours', 'Burn Cooldown Hours'],
    ['a2p_campaign', 'A2p Campaign'],
    ['ready', 'Ready'],
    ['twiml_app', 'Twiml App'],
    ['already Mixed_case', 'Already Mixed Case'],
    ['2fa_enabled', '2fa Enabled'],
    ['émigré_key', 'émigré Key'],
    ['double__gap', 'Double  Gap'],
    ['', ''],
  ])('%j reads %j', (key, label) => {
    expect(humanizeKey(key)).toBe(label)
  })
})
