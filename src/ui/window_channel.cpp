/*
 * Wraps each window request in a MethodCall and queues it on this object for the installed
 * handler.
 */
#include "ui/window_channel.h"

#include <QMetaObject>

WindowChannel::WindowChannel(QObject *parent) : QObject(parent) {}

void WindowChannel::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void WindowChannel::minimize()
{
    send(QStringLiteral("minimize"));
}

void WindowChannel::close()
{
    send(QStringLiteral("close"));
}

void WindowChannel::startDrag()
{
    send(QStringLiteral("startDrag"));
}

void WindowChannel::startResize(int edge)
{
    send(QStringLiteral("startResize"), edge);
}

void WindowChannel::send(const QString &method, const QVariant &argument)
{
    // The handler is looked up on delivery, so one installed before the event loop gets to the
    // request still receives it.
    QMetaObject::invokeMethod(
        this,
        [this, call = MethodCall{method, argument}] {
            if (handler_)
                handler_(call);
        },
        Qt::QueuedConnection);
}
