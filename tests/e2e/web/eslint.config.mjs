// ESLint over the page's modules and the browser tests; scripts/check-lint.sh runs it from the
// repository root, so the paths below are relative to the root.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['**/node_modules/', '**/test-results/'] },
  js.configs.recommended,
  {
    files: ['platform/web/**/*.js'],
    languageOptions: { sourceType: 'module', globals: globals.browser },
  },
  {
    // Callbacks given to page.evaluate run in the page, where document is defined.
    files: ['tests/e2e/web/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, document: 'readonly' } },
  },
];
