#!/bin/sh
# Fresh Quorvix home for the flood benches: serial channel on the pty, the
# receive panel's attributes as given (for example 'framing="lines"' or
# 'plotShown="1" plotBeside="1"'), and elements to follow it (a frame
# definition).
# Usage: bench_home.sh DEV HOME [RECEIVE-ATTRIBUTES [MORE-ELEMENTS]]
mkdir -p "$2"; rm -f "$2"/config.xml
cat > "$2/config.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<quorvix version="1" generator="bench">
  <app theme="dark" autoSave="0" showSourcePrefix="1" maxLines="20000"/>
  <session channel="serial"/>
  <serial port="$1" baud="115200" dataBits="8" stopBits="1" parity="none" flow="none" dtr="0" rts="0" readTimeoutMs="1000" selectedPort="$1"/>
  <receive $3/>
  $4
</quorvix>
XML
