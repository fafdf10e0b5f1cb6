#!/bin/bash
# The window under a flood of 16-byte binary frames at 1 MB/s, cut by their
# frame definition with both fields plotted beside the log, against cutecom
# at the same byte rate: the two interleaved, ROUNDS rounds, each through
# guibench.py on a socat pty pair with its window shown (X ping, CPU of the
# process tree, RSS, throughput).
# Needs an X server in DISPLAY (for example Xvfb :99), socat, xdotool,
# python3-xlib, cutecom and a build in build/default.
# Usage: bench/frame_flood.sh [SCENARIOS [ROUNDS]]   (defaults 1M:20 and 2)
set -euo pipefail
cd "$(dirname "$0")/.."
tools=${GUIBENCH_DIR:-/work/shared/tools}
scenarios=${1:-1M:20}
rounds=${2:-2}
out=${OUT:-/tmp/frame_flood}
mkdir -p "$out" /tmp/perf

# temp: i16 at 3, × 0.1 °C; rpm: u16 at 5; CRC-16/MODBUS over all but the last two bytes.
receive='framing="definition" hexView="1" plotShown="1" plotBeside="1"'
definition='<frameDefinition header="AA 55" length="lengthField" lengthOffset="2" lengthSize="1" lengthOrder="little" lengthCounts="payload" lengthAdjust="0" checksum="crc16Modbus" checksumFrom="0" checksumTo="-3" checksumAt="-2" checksumOrder="little"><field name="temp" offset="3" type="i16" order="little" scale="0.1" unit="°C"/><field name="rpm" offset="5" type="u16" order="little"/></frameDefinition>'

bench() {
    local name=$1
    shift
    echo "== $name"
    /usr/bin/python3 bench/frame_flood.py --runs 1 --idle 3 --scenarios "$scenarios" --out "$out/$name.json" "$@" \
        | grep -E '^  run [0-9]+ '
}

quorvix="env QUORVIX_HOME=$out/home build/default/src/host/quorvix"
for round in $(seq "$rounds"); do
    bench "quorvix-$round" --cmd "$quorvix" --setup "bench/bench_home.sh {dev} $out/home '$receive' '$definition'" \
        --open-click 180,856
    bench "cutecom-$round" --cmd cutecom --setup "$tools/cc_setup.sh {dev}" --open-keys alt+o
done
