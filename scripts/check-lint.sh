#!/usr/bin/env bash
# ESLint (a dev dependency of the browser tests, configured in tests/e2e/web/eslint.config.mjs)
# over the page's modules in platform/web/ and the browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."
web=tests/e2e/web
[[ -x "$web/node_modules/.bin/eslint" ]] || (cd "$web" && npm ci --no-audit --no-fund --silent)
"$web/node_modules/.bin/eslint" --config "$web/eslint.config.mjs" --max-warnings 0 platform/web "$web"
