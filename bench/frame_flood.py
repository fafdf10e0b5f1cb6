#!/usr/bin/python3
"""Floods the serial channel with 16-byte binary frames, as a sensor sends
them: AA 55, a length byte (13), a signed temperature and an unsigned speed
(16-bit little-endian), a sequence number, padding and a CRC-16/MODBUS, low
byte first. Runs through guibench.py (pty pair, window under X, X ping, CPU,
RSS); all of guibench's options pass through, only the bytes written differ.
bench/frame_flood.sh runs this program with the frames cut by their
definition and both fields plotted, and cutecom, side by side.
"""
import math, os, struct, sys

sys.path.insert(0, os.environ.get("GUIBENCH_DIR", "/work/shared/tools"))
import guibench  # noqa: E402


def crc16_modbus(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def frame(i):
    temp = int(round(235 + 40 * math.sin(i / 90.0)))
    rpm = 1200 + int(round(300 * math.cos(i / 140.0)))
    body = b"\xAA\x55\x0D" + struct.pack("<hHI", temp, rpm, i) + b"\0\0\0"
    return body + struct.pack("<H", crc16_modbus(body))


# 1 MiB of frames; the writer repeats the block.
guibench.LINE_BLOCK = b"".join(frame(i) for i in range(65536))

if __name__ == "__main__":
    guibench.main()
