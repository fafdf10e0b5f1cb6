#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan+UBSan) and runs each on its
# seed corpus for a short while, so that they keep building and running clean.
# QUORVIX_FUZZ_SECONDS sets the time per target (default 20), QUORVIX_JOBS how
# many compilers run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QUORVIX_FUZZ_SECONDS:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${QUORVIX_JOBS:-$(nproc)}"

# New inputs and crash files go to a scratch folder; the seeds stay as committed.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
for target in hex_crc ad_codec config_reader plot_line text_decode frame_parser modbus; do
  mkdir -p "$work/$target"
  echo "== fuzz_$target: ${seconds}s =="
  if ! build/fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -artifact_prefix="$work/" \
      "$work/$target" "fuzz/corpus/$target" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    mkdir -p build/fuzz/crashes
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* build/fuzz/crashes/ 2>/dev/null || true
    echo "fuzz_$target failed; its input is in build/fuzz/crashes/"
    exit 1
  fi
  grep -E "^Done [0-9]+ runs" "$work/$target.log" || tail -n 1 "$work/$target.log"
done
