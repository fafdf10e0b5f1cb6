#pragma once

#include "model/enums.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// Icons named by meaning. Each value is the glyph's code point in the
// "Material Icons" font (Debian fonts-material-design-icons-iconfont); the few
// shapes the font lacks have values below the font's range and are drawn by hand.
enum class Icon : char16_t {
    saveOutlined = 0x0001,

    add = 0xe145,
    arrowDownward = 0xe5db,
    arrowUpward = 0xe5d8,
    attachFile = 0xe226,
    backspace = 0xe14a,
    bluetooth = 0xe1a7,
    bluetoothDisabled = 0xe1a9,
    bluetoothSearching = 0xe1aa,
    bolt = 0xea0b,
    business = 0xe0af,
    cable = 0xefe6,
    calculate = 0xea5f,
    callMerge = 0xe0b3,
    check = 0xe5ca,
    clearAll = 0xe0b8,
    close = 0xe5cd,
    contentCopy = 0xe14d,
    dataObject = 0xead3,
    deleteOutline = 0xe92e,
    desktopWindows = 0xe30c,
    dns = 0xe875,
    edit = 0xe3c9,
    errorOutline = 0xe001,
    expandLess = 0xe5ce,
    expandMore = 0xe5cf,
    globe = 0xe80b,
    infoOutline = 0xe88f,
    link = 0xe157,
    linkOff = 0xe16f,
    menu = 0xe5d2,
    pause = 0xe034,
    phoneAndroid = 0xe324,
    playArrow = 0xe037,
    powerSettingsNew = 0xe8ac,
    refresh = 0xe5d5,
    remove = 0xe15b,
    reply = 0xe15e,
    restartAlt = 0xf053,
    save = 0xe161,
    send = 0xe163,
    settingsEthernet = 0xe8be,
    stop = 0xe047,
    subdirectoryArrowRight = 0xe5da,
    terminal = 0xeb8e,
    timer = 0xe425,
    tune = 0xe429,
    verticalAlignBottom = 0xe258,
    verticalAlignCenter = 0xe259,
    wifiTethering = 0xe1e2,
};

// Draws `icon` `size` logical pixels square, centred in `box`.
void paintIcon(QPainter &painter, const QRectF &box, Icon icon, double size, const QColor &color);

// `icon` drawn in `color`, for the stock widgets that take a QIcon.
QIcon glyphIcon(Icon icon, double size, const QColor &color);

// The icon that stands for a channel kind.
Icon channelIcon(ChannelKind kind);
