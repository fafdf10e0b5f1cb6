#!/bin/sh
# Fresh Quorvix home for plot_flood.py: serial channel on the pty, the plot
# shown (SHOWN=1) beside the log or hidden (SHOWN=0).
# Usage: plot_setup.sh DEV HOME SHOWN
mkdir -p "$2"; rm -f "$2"/config.xml
cat > "$2/config.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<quorvix version="1" generator="bench">
  <app theme="dark" autoSave="0" showSourcePrefix="1" maxLines="20000"/>
  <session channel="serial"/>
  <serial port="$1" baud="115200" dataBits="8" stopBits="1" parity="none" flow="none" dtr="0" rts="0" readTimeoutMs="1000" selectedPort="$1"/>
  <receive plotShown="$3" plotBeside="1"/>
</quorvix>
XML
