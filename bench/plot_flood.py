#!/usr/bin/python3
"""Floods the serial channel with lines of eight labelled numbers (PLOT_SERIES
in the environment sets another count), as a device feeding the plot prints them, through guibench.py (pty pair, window under X,
X ping, CPU, RSS). All of guibench's options pass through; only the lines
written differ. Run once with the plot shown and once hidden, e.g. at 1000
lines a second (about 84 bytes a line):

  Xvfb :99 -screen 0 1920x1080x24 &
  for shown in 1 0; do
    DISPLAY=:99 /usr/bin/python3 bench/plot_flood.py \\
      --cmd "env QUORVIX_HOME=/tmp/qvplot build/default/src/host/quorvix" \\
      --setup "bench/bench_home.sh {dev} /tmp/qvplot 'plotShown=\\"$shown\\" plotBeside=\\"1\\"'" --open-click 180,856 \\
      --scenarios 84k:20 --runs 2 --out /tmp/plot_$shown.json
  done
"""
import math, os, sys

sys.path.insert(0, os.environ.get("GUIBENCH_DIR", "/work/shared/tools"))
import guibench  # noqa: E402


SERIES = int(os.environ.get("PLOT_SERIES", "8"))


def line(i):
    return " ".join("ch%d:%.2f" % (s + 1, (s + 1) * 10 * math.sin(i / (40 + 15 * s)) + 30 * s)
                    for s in range(SERIES)).encode() + b"\r\n"


# About 1 MiB of lines; the writer repeats the block.
guibench.LINE_BLOCK = b"".join(line(i) for i in range(14000))

if __name__ == "__main__":
    guibench.main()
