#!/bin/bash
# The receive view under a flood of 64-byte lines, side by side on one machine:
# this program (frames, then line rows), cutecom, and cat as what the pty pair
# carries at most. Each runs through guibench.py on a socat pty pair with its
# window shown (X ping, CPU of the process tree, RSS, throughput). The four
# take turns within each round, so a busy spell of the machine falls on all of
# them; compare the ratios of one round, not figures of different rounds.
# Needs an X server in DISPLAY (for example Xvfb :99), socat, xdotool,
# python3-xlib, cutecom and a build in build/default. The harness lives in
# ../shared/tools beside the repository unless GUIBENCH_DIR names another folder.
# Usage: bench/receive_flood.sh [SCENARIOS [ROUNDS]]   (defaults 11520:15,1M:15,max:20 and 2)
set -euo pipefail
cd "$(dirname "$0")/.."
tools=${GUIBENCH_DIR:-$(realpath -m ../shared/tools)}
scenarios=${1:-11520:15,1M:15,max:20}
rounds=${2:-2}
out=${OUT:-/tmp/receive_flood}
mkdir -p "$out/work"

bench() {
    local name=$1 round=$2
    shift 2
    echo "== $name, round $round"
    # A work folder of its own: the harness keeps its pty links there, and
    # another bench on the machine may use the default one.
    /usr/bin/python3 "$tools/guibench.py" --runs 1 --idle 3 --scenarios "$scenarios" --workdir "$out/work" \
        --out "$out/$name-$round.json" "$@" | grep -E '^  (run [0-9]+ |map )'
}

quorvix="env QUORVIX_HOME=$out/home build/default/src/host/quorvix"
for round in $(seq 1 "$rounds"); do
    bench quorvix-frames "$round" --cmd "$quorvix" --setup "bench/bench_home.sh {dev} $out/home" --open-click 180,856
    bench quorvix-line-rows "$round" --cmd "$quorvix" \
        --setup "bench/bench_home.sh {dev} $out/home 'framing=\"lines\"'" --open-click 180,856
    bench cutecom "$round" --cmd cutecom --setup "$tools/cc_setup.sh {dev}" --open-keys alt+o
    bench cat "$round" --no-x --cmd "sh -c 'exec cat {dev} > /dev/null'"
done

# Per round: CPU against cutecom's, throughput against cat's, the worst X ping.
/usr/bin/python3 - "$out" "$rounds" <<'PY'
import json, sys
out, rounds = sys.argv[1], int(sys.argv[2])
def load(name, r):
    return json.load(open(f"{out}/{name}-{r}.json"))["summary"]
for r in range(1, rounds + 1):
    cc, cat = load("cutecom", r), load("cat", r)
    for name in ("quorvix-frames", "quorvix-line-rows"):
        q = load(name, r)
        print(f"round {r} {name}: map {q['launch_to_map_s']:.3f} s ({q['launch_to_map_s'] / cc['launch_to_map_s']:.2f}x cutecom), "
              f"RSS start {q['rss_start_kB']} kB ({q['rss_start_kB'] / cc['rss_start_kB']:.2f}x)")
        for sc, s in q["scenarios"].items():
            c, t = cc["scenarios"][sc], cat["scenarios"][sc]
            print(f"  {sc}: CPU {s['cpu_pct_mean']:.1f}% ({s['cpu_pct_mean'] / max(c['cpu_pct_mean'], 0.1):.2f}x cutecom's "
                  f"{c['cpu_pct_mean']:.1f}%), {s['throughput_Bps'] / 1e6:.2f} MB/s ({s['throughput_Bps'] / t['throughput_Bps']:.2f}x cat's "
                  f"{t['throughput_Bps'] / 1e6:.2f}, cutecom {c['throughput_Bps'] / 1e6:.2f}), ping max {s['ping_max_ms']:.0f} ms")
PY
