#include "ui/theme/icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

const QString iconFamily = QStringLiteral("Material Icons");

// A floppy disk drawn as an outline, in the font's 24-unit grid.
QPainterPath saveOutlinedPath()
{
    QPainterPath body;
    body.moveTo(17, 3);
    body.lineTo(5, 3);
    body.arcTo(3, 3, 4, 4, 90, 90);
    body.lineTo(3, 19);
    body.arcTo(3, 17, 4, 4, 180, 90);
    body.lineTo(19, 21);
    body.arcTo(17, 17, 4, 4, 270, 90);
    body.lineTo(21, 7);
    body.closeSubpath();

    QPainterPath hollow;
    hollow.moveTo(5, 5);
    hollow.lineTo(16.17, 5);
    hollow.lineTo(19, 7.83);
    hollow.lineTo(19, 19);
    hollow.lineTo(5, 19);
    hollow.closeSubpath();

    QPainterPath shape = body.subtracted(hollow);
    shape.addEllipse(QPointF(12, 15), 3, 3);
    shape.addRect(6, 6, 9, 4);
    return shape;
}

} // namespace

void paintIcon(QPainter &painter, const QRectF &box, Icon icon, double size, const QColor &color)
{
    const QRectF square(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (icon == Icon::saveOutlined) {
        painter.translate(square.topLeft());
        painter.scale(size / 24.0, size / 24.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(saveOutlinedPath());
    } else {
        QFont font(iconFamily);
        font.setPixelSize(std::max(1, qRound(size)));
        font.setHintingPreference(QFont::PreferNoHinting);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(square, Qt::AlignCenter, QString(QChar(static_cast<char16_t>(icon))));
    }
    painter.restore();
}

QIcon glyphIcon(Icon icon, double size, const QColor &color)
{
    // Drawn at twice the size, so it stays sharp on scaled screens.
    const int side = qCeil(size);
    QPixmap pixmap(2 * side, 2 * side);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, side, side), icon, size, color);
    return QIcon(pixmap);
}

Icon channelIcon(ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::serial: return Icon::cable;
    case ChannelKind::ble: return Icon::bluetooth;
    case ChannelKind::tcpClient: return Icon::settingsEthernet;
    case ChannelKind::tcpServer: return Icon::dns;
    case ChannelKind::udp: return Icon::wifiTethering;
    }
    return Icon::cable;
}
