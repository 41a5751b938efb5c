#!/usr/bin/env bash
# Brings web/ up to date for `make run` and the tests: installs the locked
# dependencies when node_modules is missing or older than the lock file, and
# rebuilds web/dist when it is missing or older than any of its sources.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  npm ci --no-audit --no-fund
  touch node_modules
fi

sources=(index.html src public package.json package-lock.json vite.config.ts tsconfig.json)
if [ ! -f dist/index.html ] || [ -n "$(find "${sources[@]}" -newer dist/index.html -print -quit)" ]; then
  npm run build
fi
