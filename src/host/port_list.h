#pragma once

#include "model/records.h"

#include <QList>
#include <QString>

// `quorvix --list`: one line per port, in columns: its path, its description
// and its USB ids ("10C4:EA60") where it has them.
QString portListText(const QList<SerialPortInfo> &ports);

// Scans the ports and prints them on standard output (or that there are none
// on standard error); returns the program's exit status.
int printPortList();
