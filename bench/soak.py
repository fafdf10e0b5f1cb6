#!/usr/bin/python3
"""soak.py - a night of logging compressed into an hour, with the windows shown.

Two copies of the program run side by side, each writing every line of its log
to a file (--log-file), with rows cut at line ends and shown as hexadecimal (so
the file holds every received byte), and a timed send every 100 ms:
  - a TCP server on 127.0.0.1 with --clients peers, each sending 64-byte lines;
  - a serial channel on one end of a socat pty pair, fed from the other end.
Together they receive --rate bytes a second (half over TCP, half over the pty).
Every 10 s the script samples RSS and CPU of both processes. At the end it
checks each log file against what was sent, byte for byte and per peer, and
that every timed send reached its peer(s).

Run it under an X server, for example:
  xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/soak.py --minutes 60
  xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/soak.py --minutes 10 --build build/asan
Needs socat and xdotool (Debian packages) and a build of the program.
Results: samples.csv and result.json in --out, a summary on stdout. The log
files (about 3.6 bytes per received byte) are deleted once checked unless
--keep-logs is given.
"""
import argparse, json, multiprocessing as mp, os, re, select, shutil, socket, subprocess, sys, threading, time

LINE = 64
FILL = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
TICK = b"tick\n"
HZ = os.sysconf("SC_CLK_TCK")


def line(stream, seq):
    head = b"%02d %010d " % (stream, seq)
    return head + FILL[:LINE - 1 - len(head)] + b"\n"


def expected(stream, offset, size):
    seq, pos = divmod(offset, LINE)
    out = bytearray()
    while len(out) < pos + size:
        out += line(stream, seq)
        seq += 1
    return bytes(out[pos:pos + size])


LOG_LINE = re.compile(r"^\d\d:\d\d:\d\d\.\d{3} (RX |TX |SYS|ERR) (?:\[([^\]]*)\] )?(.*)$")


def check_log(path, streams, stop, results):
    """Follows the log file as it grows; compares each received row with the
    bytes its peer sent at that point of its stream. `streams` maps a source
    label to a stream number (None: every source is stream 0)."""
    offsets, mismatches, first_faults = {}, 0, []
    tx_bytes = tx_lines = 0
    others = []
    while not os.path.exists(path):
        if stop.is_set():
            break
        time.sleep(0.2)
    with open(path, "rb") as log:
        rest = b""
        while True:
            chunk = log.read(1 << 20)
            if not chunk:
                if stop.is_set():
                    break
                time.sleep(0.2)
                continue
            rest += chunk
            *whole, rest = rest.split(b"\n")
            for raw in whole:
                m = LOG_LINE.match(raw.decode("utf-8", "replace"))
                if not m:
                    mismatches += 1
                    if len(first_faults) < 10:
                        first_faults.append("unreadable line: %r" % raw[:120])
                    continue
                kind, source, body = m.groups()
                if kind == "TX ":
                    tx_lines += 1
                    tx_bytes += len(bytes.fromhex(body))
                elif kind == "RX ":
                    stream = 0 if streams is None else streams.get(source)
                    data = bytes.fromhex(body)
                    at = offsets.get(stream, 0)
                    if stream is None or data != expected(stream, at, len(data)):
                        mismatches += 1
                        if len(first_faults) < 10:
                            first_faults.append("stream %s at %d: %r" % (source, at, data[:80]))
                    offsets[stream] = at + len(data)
                elif len(others) < 200:
                    others.append(raw.decode("utf-8", "replace"))
    results.put({"path": path, "received": {str(k): v for k, v in offsets.items()}, "mismatches": mismatches,
                 "faults": first_faults, "txLines": tx_lines, "txBytes": tx_bytes, "otherLines": others})


def write_home(home, receive_extra=""):
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(home, "config.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<quorvix version="1" generator="bench">\n'
                '  <app theme="dark" autoSave="0" showSourcePrefix="1" maxLines="20000"/>\n'
                '  <receive hexView="1" framing="lines" %s/>\n'
                '  <send text="tick\\n" intervalMs="100" lineEnding="none"/>\n</quorvix>\n' % receive_extra)


def proc_sample(pid):
    try:
        stat = open(f"/proc/{pid}/stat").read()
        fields = stat[stat.rindex(")") + 2:].split()
        ticks = int(fields[11]) + int(fields[12])
        rss = next(int(l.split()[1]) for l in open(f"/proc/{pid}/status") if l.startswith("VmRSS:"))
        return ticks, rss
    except (OSError, StopIteration):
        return None


def window_of(pid, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[-1]
        time.sleep(0.3)
    raise SystemExit(f"no window for process {pid}")


def click(wid, xy):
    # The two windows overlap on the screen: the one clicked comes to the top first.
    subprocess.run(["xdotool", "windowraise", wid], check=True)
    time.sleep(0.5)
    subprocess.run(["xdotool", "mousemove", "--window", wid, str(xy[0]), str(xy[1]), "click", "1"], check=True)


def holds_open(pid, device):
    real = os.path.realpath(device)
    try:
        return any(os.path.realpath(f"/proc/{pid}/fd/{fd}") == real for fd in os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return False


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/default")
    ap.add_argument("--minutes", type=float, default=60)
    ap.add_argument("--rate", type=int, default=1000000, help="bytes a second, both channels together")
    ap.add_argument("--clients", type=int, default=20)
    ap.add_argument("--port", type=int, default=47931)
    ap.add_argument("--out", default="/tmp/quorvix_soak")
    ap.add_argument("--keep-logs", action="store_true")
    ap.add_argument("--timed-click", default="518,825",
                    help="X,Y of the timed send chip in the 1440x900 window (English texts)")
    args = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        raise SystemExit("needs an X server in DISPLAY (run it under xvfb-run)")

    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    # The program is copied so that a rebuild during the run does not touch it.
    program = os.path.join(out, "quorvix")
    shutil.copy2(os.path.join(args.build, "src/host/quorvix"), program)
    env = dict(os.environ, LANG="C.UTF-8")
    pty_a, pty_b = os.path.join(out, "ptyA"), os.path.join(out, "ptyB")
    socat = subprocess.Popen(["socat", f"pty,raw,echo=0,link={pty_a}", f"pty,raw,echo=0,link={pty_b}"])
    while not (os.path.exists(pty_a) and os.path.exists(pty_b)):
        time.sleep(0.1)

    write_home(os.path.join(out, "home-tcp"))
    write_home(os.path.join(out, "home-serial"))
    tcp_log, serial_log = os.path.join(out, "tcp.log"), os.path.join(out, "serial.log")
    apps = {
        "tcp": subprocess.Popen([program, "--tcp-server", f"127.0.0.1:{args.port}", "--log-file", tcp_log],
                                env=dict(env, QUORVIX_HOME=os.path.join(out, "home-tcp")),
                                stdout=open(os.path.join(out, "tcp.out"), "w"), stderr=subprocess.STDOUT),
        "serial": subprocess.Popen([program, os.path.realpath(pty_b), "--log-file", serial_log],
                                   env=dict(env, QUORVIX_HOME=os.path.join(out, "home-serial")),
                                   stdout=open(os.path.join(out, "serial.out"), "w"), stderr=subprocess.STDOUT),
    }
    windows = {name: window_of(p.pid) for name, p in apps.items()}

    # Peers: stream 0 is the pty, 1..clients the TCP clients.
    feed_a = os.open(pty_a, os.O_RDWR | os.O_NOCTTY)
    clients = []
    deadline = time.monotonic() + 30
    while len(clients) < args.clients:
        try:
            s = socket.create_connection(("127.0.0.1", args.port), timeout=5)
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            clients.append(s)
        except OSError:
            if time.monotonic() > deadline:
                raise SystemExit("the TCP server does not accept")
            time.sleep(0.3)
    while not holds_open(apps["serial"].pid, pty_b):
        if time.monotonic() > deadline:
            raise SystemExit("the serial channel did not open")
        time.sleep(0.3)
    streams = {"%s:%d" % s.getsockname()[:2]: i + 1 for i, s in enumerate(clients)}

    stop_checks, results = mp.Event(), mp.Queue()
    checks = [mp.Process(target=check_log, args=(tcp_log, streams, stop_checks, results)),
              mp.Process(target=check_log, args=(serial_log, None, stop_checks, results))]
    for c in checks:
        c.start()

    # What the peers get back: the timed sends.
    got = {i: 0 for i in range(len(clients) + 1)}
    reading = threading.Event()
    reading.set()

    def read_back():
        fds = {s.fileno(): i + 1 for i, s in enumerate(clients)}
        fds[feed_a] = 0
        while reading.is_set():
            ready, _, _ = select.select(list(fds), [], [], 0.2)
            for fd in ready:
                data = os.read(fd, 65536)
                got[fds[fd]] += len(data)

    reader = threading.Thread(target=read_back, daemon=True)
    reader.start()

    for name, wid in windows.items():
        for _ in range(3):
            before = dict(got)
            click(wid, tuple(int(v) for v in args.timed_click.split(",")))
            time.sleep(3)
            peer = 0 if name == "serial" else 1
            if got[peer] > before[peer]:
                break
        else:
            raise SystemExit(f"the timed send of the {name} window did not start")

    sent = [0] * (len(clients) + 1)
    per_stream = [args.rate / 2] + [args.rate / 2 / len(clients)] * len(clients)
    sinks = [lambda b: os.write(feed_a, b)] + [s.sendall for s in clients]
    samples = []
    csv = open(os.path.join(out, "samples.csv"), "w")
    csv.write("seconds,app,rss_kb,cpu_percent\n")
    t0 = time.monotonic()
    end = t0 + args.minutes * 60
    feeding = threading.Event()
    feeding.set()

    # On a thread of its own: a peer's write may block while a program is behind.
    def sample():
        cpu_prev, next_sample = {}, t0
        while feeding.is_set():
            now = time.monotonic()
            for name, p in apps.items():
                if p.poll() is not None:
                    continue
                ticks, rss = proc_sample(p.pid)
                prev = cpu_prev.get(name)
                cpu = None if prev is None else 100.0 * (ticks - prev[0]) / HZ / (now - prev[1])
                cpu_prev[name] = (ticks, now)
                samples.append({"t": round(now - t0, 1), "app": name, "rssKb": rss, "cpu": cpu})
                csv.write("%.1f,%s,%d,%s\n" % (now - t0, name, rss, "" if cpu is None else "%.1f" % cpu))
            csv.flush()
            next_sample += 10
            time.sleep(max(0.0, next_sample - time.monotonic()))

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()
    while True:
        now = time.monotonic()
        if now >= end:
            break
        for name, p in apps.items():
            if p.poll() is not None:
                raise SystemExit(f"the {name} program ended with {p.returncode}")
        for i, rate in enumerate(per_stream):
            target = int(rate * (now - t0)) // LINE
            if target > sent[i]:
                data = memoryview(b"".join(line(i, q) for q in range(sent[i], target)))
                while data:
                    n = sinks[i](data)
                    data = data[n:] if n else data[len(data):]
                sent[i] = target
        time.sleep(0.01)
    feeding.clear()
    sampler.join()
    elapsed = time.monotonic() - t0

    # Timed sends off again, so that what the peers got can be compared with
    # the log; the last rows close (idle gap) and the log files catch up.
    for wid in windows.values():
        click(wid, tuple(int(v) for v in args.timed_click.split(",")))
    # A slow build (the sanitizers) may still be taking in what waits for it.
    sizes, quiet_since = None, time.monotonic()
    while time.monotonic() - quiet_since < 5:
        time.sleep(1)
        now_sizes = [os.path.getsize(p) if os.path.exists(p) else 0 for p in (tcp_log, serial_log)]
        if now_sizes != sizes:
            sizes, quiet_since = now_sizes, time.monotonic()
    stop_checks.set()
    checked = [results.get() for _ in checks]
    for c in checks:
        c.join()
    reading.clear()
    reader.join()
    for p in apps.values():
        p.terminate()
        p.wait()
    socat.terminate()
    socat.wait()

    by_path = {r["path"]: r for r in checked}
    tcp, serial = by_path[tcp_log], by_path[serial_log]
    faults = []
    if serial["received"].get("0", 0) != sent[0] * LINE:
        faults.append("serial: logged %d of %d bytes" % (serial["received"].get("0", 0), sent[0] * LINE))
    for i in range(1, len(clients) + 1):
        if tcp["received"].get(str(i), 0) != sent[i] * LINE:
            faults.append("client %d: logged %d of %d bytes" % (i, tcp["received"].get(str(i), 0), sent[i] * LINE))
    for name, r in (("tcp", tcp), ("serial", serial)):
        if r["mismatches"]:
            faults.append(f"{name}: {r['mismatches']} rows differ from what was sent: {r['faults']}")
    # Every timed send reaches the pty, and each client (sent to every client).
    if got[0] != serial["txBytes"]:
        faults.append("serial: the log shows %d bytes sent, the pty got %d" % (serial["txBytes"], got[0]))
    for i in range(1, len(clients) + 1):
        if got[i] != tcp["txBytes"]:
            faults.append("client %d: the log shows %d bytes sent, the client got %d" % (i, tcp["txBytes"], got[i]))

    def summary(name):
        rows = [s for s in samples if s["app"] == name]
        late = [s["rssKb"] for s in rows if s["t"] >= 300]
        cpu_by_10min = []
        for start in range(0, int(args.minutes * 60), 600):
            part = [s["cpu"] for s in rows if s["cpu"] is not None and start <= s["t"] < start + 600]
            if part:
                cpu_by_10min.append(round(sum(part) / len(part), 1))
        return {"rssStartKb": rows[0]["rssKb"], "rssAt5minKb": late[0] if late else None,
                "rssMinAfter5minKb": min(late) if late else None, "rssMaxAfter5minKb": max(late) if late else None,
                "rssEndKb": rows[-1]["rssKb"], "cpuMeanPer10min": cpu_by_10min}

    result = {"minutes": round(elapsed / 60, 2), "rateBytesPerSecond": round(sum(sent) * LINE / elapsed),
              "program": os.path.join(args.build, "src/host/quorvix"), "clients": len(clients),
              "tcp": summary("tcp"), "serial": summary("serial"),
              "timedSends": {"serialTxLines": serial["txLines"], "tcpTxLines": tcp["txLines"]},
              "sentBytes": sum(sent) * LINE, "loggedBytes": sum(tcp["received"].values()) + sum(serial["received"].values()),
              "logLinesOther": {"tcp": tcp["otherLines"][:20], "serial": serial["otherLines"][:20]},
              "faults": faults}
    json.dump(result, open(os.path.join(out, "result.json"), "w"), indent=1)
    if not args.keep_logs and not faults:
        os.remove(tcp_log)
        os.remove(serial_log)
    print(json.dumps({k: v for k, v in result.items() if k != "logLinesOther"}, indent=1))
    print("PASS" if not faults else "FAIL")
    return 0 if not faults else 1


if __name__ == "__main__":
    sys.exit(main())
