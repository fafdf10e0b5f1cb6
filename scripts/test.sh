#!/usr/bin/env bash
# Sets up, builds and runs every test: a short run of each fuzz target, then
# the suite once as a normal build, once under AddressSanitizer +
# UndefinedBehaviorSanitizer. QUORVIX_JOBS sets how many compilers run at
# once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test
export QUORVIX_JOBS=${QUORVIX_JOBS:-$(nproc)}

bash scripts/fuzz.sh

for preset in default asan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$QUORVIX_JOBS"
  ctest --preset "$preset"
done
