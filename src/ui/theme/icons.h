#pragma once

#include "session/enums.h"

#include <QColor>
#include <QRectF>

class QPainter;

// Icons named by meaning. Each value is the glyph's code point in the
// "Material Icons" font (Debian fonts-material-design-icons-iconfont); the few
// shapes the font lacks have values below the font's range and are drawn by hand.
enum class Icon : char16_t {
    saveOutlined = 0x0001,

    bluetooth = 0xe1a7,
    cable = 0xefe6,
    check = 0xe5ca,
    close = 0xe5cd,
    dns = 0xe875,
    expandMore = 0xe5cf,
    infoOutline = 0xe88f,
    menu = 0xe5d2,
    remove = 0xe15b,
    save = 0xe161,
    settingsEthernet = 0xe8be,
    terminal = 0xeb8e,
    tune = 0xe429,
    wifiTethering = 0xe1e2,
};

// Draws `icon` `size` logical pixels square, centred in `box`.
void paintIcon(QPainter &painter, const QRectF &box, Icon icon, double size, const QColor &color);

// The icon that stands for a channel kind.
Icon channelIcon(ChannelKind kind);
