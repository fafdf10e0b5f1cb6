#!/usr/bin/env bash
# Sets up, builds the program (not its tests) and starts it; the arguments go
# to the program. QUORVIX_JOBS sets how many compilers run at once (default:
# one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quorvix -j "${QUORVIX_JOBS:-$(nproc)}"

# Without a display the program says how to start it under a virtual one.
exec build/default/src/host/quorvix "$@"
