#!/usr/bin/env bash
# Sets up, builds and starts Quorvix.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

# Without a display the program says how to start it under a virtual one.
exec build/default/src/host/quorvix "$@"
