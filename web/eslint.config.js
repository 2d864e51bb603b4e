import js from '@eslint/js'
import tseslint from 'typescript-eslint'
import reactHooks from 'eslint-plugin-react-hooks'
import globals from 'globals'

const screens = ['voice', 'messages', 'account', 'operator', 'callcontrol', 'attention']
const layers = [
  { area: 'bootstrap', files: ['bootstrap'], mayNotImport: [] },
  { area: 'app', files: ['app'], mayNotImport: ['bootstrap'] },
  { area: 'a screen', files: screens, mayNotImport: ['app', 'bootstrap'] },
  { area: 'core', files: ['core'], mayNotImport: [...screens, 'app', 'bootstrap'] },
]

export default tseslint.config(
  { ignores: ['dist', 'dist-*', 'node_modules', 'test-results'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  // Imports flow one way: bootstrap -> app (the composition root) -> screens -> core. Each folder
  // has one entry here: a later entry for the same files would replace this rule, not add to it.
  ...layers.map(({ area, files, mayNotImport }) => ({
    files: files.map((folder) => `${folder}/**/*.{ts,tsx}`),
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [...mayNotImport, 'e2e'].map((other) => ({ group: [`**/${other}/**`], message: `${area} must not depend on ${other}` })) },
      ],
      // The rule above reads static imports only; a lazy screen is an import() call.
      'no-restricted-syntax': [
        'error',
        ...[...mayNotImport, 'e2e'].map((other) => ({
          selector: `ImportExpression[source.value=/(^|\\/)${other}\\//]`,
          message: `${area} must not load ${other}`,
        })),
      ],
    },
  })),
  {
    files: ['e2e/**/*.{js,mjs,ts}', '*.config.{js,ts}', 'scripts/**'],
    languageOptions: { globals: { ...globals.node } },
  },
)
