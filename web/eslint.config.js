import js from '@eslint/js'
import tseslint from 'typescript-eslint'
import reactHooks from 'eslint-plugin-react-hooks'
import globals from 'globals'

const screens = ['voice', 'messages', 'account', 'operator', 'callcontrol', 'attention']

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
  // Imports flow one way: bootstrap and shell -> screens -> core.
  {
    files: ['core/**/*.{ts,tsx}'],
    ignores: ['core/shell/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [...screens, 'bootstrap'].map((area) => ({ group: [`**/${area}/**`], message: `core must not depend on ${area}` })) },
      ],
    },
  },
  {
    files: [...screens.map((area) => `${area}/**/*.{ts,tsx}`), 'core/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [{ group: ['**/bootstrap/**', '**/e2e/**'], message: 'nothing imports the page start-up or the end-to-end tests' }] },
      ],
    },
  },
  {
    files: ['e2e/**/*.{js,mjs,ts}', '*.config.{js,ts}', 'scripts/**'],
    languageOptions: { globals: { ...globals.node } },
  },
)
