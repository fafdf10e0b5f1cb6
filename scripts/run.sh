#!/usr/bin/env bash
# Sets up, builds and starts Quorvix.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

app=build/default/src/host/quorvix
if [ ! -x "$app" ]; then
  echo "The Quorvix window is not built yet: this version holds the session core and its tests only." >&2
  exit 1
fi
exec "$app" "$@"
