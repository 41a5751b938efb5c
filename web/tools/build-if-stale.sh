#!/usr/bin/env bash
# Brings web/ up to date for `make run` and the tests: installs the locked
# dependencies when no complete install is there or the lock file is newer, and
# rebuilds web/dist when it is missing or older than any of its sources.
set -euo pipefail
cd "$(dirname "$0")/.."

# npm writes node_modules/.package-lock.json last, once an install has
# succeeded; an install cut short (no network) leaves none, and runs again.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi

sources=(index.html src public package.json package-lock.json vite.config.ts tsconfig.json)
if [ ! -f dist/index.html ] || [ -n "$(find "${sources[@]}" -newer dist/index.html -print -quit)" ]; then
  npm run build
fi
