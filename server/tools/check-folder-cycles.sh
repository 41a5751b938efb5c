#!/usr/bin/env bash
# check-folder-cycles.sh fails when folders of server/src include each other
# in a cycle. It reads every quoted include of another folder
# ("folder/file.h") and sorts the folder graph with tsort, which names the
# folders of a loop. The CMake libraries enforce the declared direction at
# build time; this check reads the includes themselves, so it also covers
# headers that no source of their own folder includes.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"
edges=$(grep -rHoE '^#include "[a-z_]+/' --include='*.h' --include='*.cpp' . |
  sed -E 's|^\./([a-z_]+)/[^:]*:#include "([a-z_]+)/$|\2 \1|' |
  awk '$1 != $2' | sort -u)
if ! loop=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
  echo "Folders of server/src include each other in a cycle:" >&2
  printf '%s\n' "$loop" | sed -E 's/^tsort: (-: )?//' >&2
  exit 1
fi
echo "server/src: $(printf '%s\n' "$edges" | wc -l) folder edges, no cycle"
