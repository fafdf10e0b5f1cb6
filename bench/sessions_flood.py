#!/usr/bin/python3
"""Several serial sessions in one window, each flooded at the same rate: the
CPU of the program with one session against two (or more), and the longest X
ping, with the window shown. Each session is a socat pty pair opened from the
command line (--serial B1 --serial B2 ...); a writer per pair sends 64-byte
lines. Counts alternate within each round, so a busy spell of the machine
falls on all of them. Uses the shared harness's pty, writer, X and /proc
helpers (guibench.py in ../shared/tools beside the repository, or
GUIBENCH_DIR). Needs an X server in DISPLAY, socat, python3-xlib and a build
in build/default.
Usage: bench/sessions_flood.py [--counts 1,2] [--rate 1M] [--seconds 15] [--rounds 2]
"""
import argparse, multiprocessing as mp, os, statistics, subprocess, sys, tempfile, time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.environ.get("GUIBENCH_DIR", os.path.realpath(os.path.join(here, "../../shared/tools"))))
import guibench as gb  # noqa: E402


def one(count, rate, seconds, work):
    pairs = [(f"{work}/a{i}", f"{work}/b{i}") for i in range(count)]
    socats = [gb.start_socat(a, b, f"{work}/socat{i}.log") for i, (a, b) in enumerate(pairs)]
    holds = [os.open(a, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK) for a, _ in pairs]
    home = tempfile.mkdtemp(dir=work)
    cmd = [os.path.join(here, "../build/default/src/host/quorvix")]
    for _, b in pairs:
        cmd += ["--serial", b]
    x = gb.X()
    app = subprocess.Popen(cmd, env=dict(os.environ, QUORVIX_HOME=home), start_new_session=True,
                           stdout=subprocess.DEVNULL, stderr=open(f"{work}/app.log", "w"))
    pids = lambda: gb.tree(app.pid)
    try:
        if x.wait_map(pids, None, 20)[0] is None:
            raise RuntimeError("window never mapped")
        t = gb.now()
        while not all(gb.holds_file(pids(), b) for _, b in pairs):
            if gb.now() - t > 10:
                raise RuntimeError("not every session opened its port")
            time.sleep(0.05)
        time.sleep(1)
        writers, counters = [], []
        for a, _ in pairs:
            counter, stop, tv = mp.Value("q", 0, lock=False), mp.Event(), mp.Array("d", 2, lock=False)
            w = mp.get_context("fork").Process(target=gb.writer_proc, args=(a, rate, seconds, counter, stop, tv))
            writers.append(w); counters.append(counter)
        for w in writers:
            w.start()
        cpu, pings = [], []
        c_prev, t_prev = gb.cpu_ticks(pids()), gb.now()
        while any(w.is_alive() for w in writers):
            x.send_ping()
            pings += [rtt for _, rtt in x.collect(0.5)]
            time.sleep(max(0.0, t_prev + 0.5 - gb.now()))
            c, tn = gb.cpu_ticks(pids()), gb.now()
            cpu.append((c - c_prev) / gb.HZ / (tn - t_prev) * 100)
            c_prev, t_prev = c, tn
        lost = len(x.out)
        return {"cpu": statistics.median(cpu[1:-1] or cpu), "ping_max_ms": max(pings, default=0) * 1000,
                "unanswered_pings": lost, "mb_written": sum(c.value for c in counters) / 1e6}
    finally:
        os.killpg(app.pid, 15)
        app.wait(10)
        for fd in holds:
            os.close(fd)
        for s in socats:
            s.terminate()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--counts", default="1,2")
    p.add_argument("--rate", default="1M")
    p.add_argument("--seconds", type=float, default=15)
    p.add_argument("--rounds", type=int, default=2)
    a = p.parse_args()
    counts = [int(c) for c in a.counts.split(",")]
    with tempfile.TemporaryDirectory() as work:
        for r in range(1, a.rounds + 1):
            got = {c: one(c, gb.parse_rate(a.rate), a.seconds, work) for c in counts}
            base = got[counts[0]]["cpu"] or float("nan")
            for c in counts:
                g = got[c]
                print(f"round {r}: {c} session(s) at {a.rate}B/s each: CPU {g['cpu']:.1f} % "
                      f"({g['cpu'] / base:.2f}x of {counts[0]}), X ping max {g['ping_max_ms']:.1f} ms, "
                      f"{g['unanswered_pings']} unanswered, {g['mb_written']:.1f} MB written", flush=True)


if __name__ == "__main__":
    main()
