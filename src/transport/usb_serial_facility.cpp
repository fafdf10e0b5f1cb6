#include "transport/usb_serial_facility.h"

QString usbIdText(int vid, int pid)
{
    const auto hex4 = [](int id) { return QStringLiteral("%1").arg(id, 4, 16, QChar(u'0')).toUpper(); };
    return hex4(vid) + u':' + hex4(pid);
}
