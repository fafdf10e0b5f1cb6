#!/bin/bash
# The receive view under a flood of 64-byte lines, side by side on one machine:
# this program (frames, then line rows), cutecom, and cat as what the pty pair
# carries at most. Each runs through guibench.py on a socat pty pair with its
# window shown (X ping, CPU of the process tree, RSS, throughput).
# Needs an X server in DISPLAY (for example Xvfb :99), socat, xdotool,
# python3-xlib, cutecom and a build in build/default.
# Usage: bench/receive_flood.sh [SCENARIOS [RUNS]]   (defaults 1M:15,max:20 and 2)
set -euo pipefail
cd "$(dirname "$0")/.."
tools=${GUIBENCH_DIR:-/work/shared/tools}
scenarios=${1:-1M:15,max:20}
runs=${2:-2}
out=${OUT:-/tmp/receive_flood}
mkdir -p "$out" /tmp/perf

bench() {
    local name=$1
    shift
    echo "== $name"
    /usr/bin/python3 "$tools/guibench.py" --runs "$runs" --idle 3 --scenarios "$scenarios" \
        --out "$out/$name.json" "$@" | grep -E '^  run [0-9]+ '
}

quorvix="env QUORVIX_HOME=$out/home build/default/src/host/quorvix"
bench quorvix-frames --cmd "$quorvix" --setup "bench/bench_home.sh {dev} $out/home" --open-click 180,856
bench quorvix-line-rows --cmd "$quorvix" --setup "bench/bench_home.sh {dev} $out/home 'framing=\"lines\"'" \
    --open-click 180,856
bench cutecom --cmd cutecom --setup "$tools/cc_setup.sh {dev}" --open-keys alt+o
bench cat --no-x --cmd "sh -c 'exec cat {dev} > /dev/null'"
