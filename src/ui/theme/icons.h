#pragma once

#include "session/enums.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// Icons named by meaning. Each value is the glyph's code point in the
// "Material Icons" font (Debian fonts-material-design-icons-iconfont); the few
// shapes the font lacks have values below the font's range and are drawn by hand.
enum class Icon : char16_t {
    saveOutlined = 0x0001,

    arrowDownward = 0xe5db,
    arrowUpward = 0xe5d8,
    bluetooth = 0xe1a7,
    bluetoothDisabled = 0xe1a9,
    bluetoothSearching = 0xe1aa,
    business = 0xe0af,
    cable = 0xefe6,
    calculate = 0xea5f,
    check = 0xe5ca,
    clearAll = 0xe0b8,
    close = 0xe5cd,
    contentCopy = 0xe14d,
    dataObject = 0xead3,
    desktopWindows = 0xe30c,
    dns = 0xe875,
    expandLess = 0xe5ce,
    expandMore = 0xe5cf,
    infoOutline = 0xe88f,
    link = 0xe157,
    linkOff = 0xe16f,
    menu = 0xe5d2,
    phoneAndroid = 0xe324,
    remove = 0xe15b,
    restartAlt = 0xf053,
    save = 0xe161,
    settingsEthernet = 0xe8be,
    stop = 0xe047,
    terminal = 0xeb8e,
    tune = 0xe429,
    wifiTethering = 0xe1e2,
};

// Draws `icon` `size` logical pixels square, centred in `box`.
void paintIcon(QPainter &painter, const QRectF &box, Icon icon, double size, const QColor &color);

// `icon` drawn in `color`, for the stock widgets that take a QIcon.
QIcon glyphIcon(Icon icon, double size, const QColor &color);

// The icon that stands for a channel kind.
Icon channelIcon(ChannelKind kind);
