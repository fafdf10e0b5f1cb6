#include "host/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

QRect placeWindow(const QRect &available, const QSize &preferred)
{
    const QSize size = preferred.boundedTo(available.size());
    const QPoint topLeft(available.left() + (available.width() - size.width()) / 2,
                         available.top() + (available.height() - size.height()) / 2);
    return QRect(topLeft, size);
}

QScreen *screenUnderPointer()
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}
