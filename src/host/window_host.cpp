#include "host/window_host.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowHost::WindowHost(QWidget *window) : QObject(window), window_(window) {}

void WindowHost::watchPresses()
{
    window_->windowHandle()->installEventFilter(this);
}

MethodReply WindowHost::handle(const MethodCall &call)
{
    if (call.method == u"minimize") {
        window_->showMinimized();
        return MethodReply::success;
    }
    if (call.method == u"close") {
        window_->close();
        return MethodReply::success;
    }
    if (call.method == u"startDrag") {
        startDrag();
        return MethodReply::success;
    }
    // Without system sizing borders around the window, the page's edge zones are
    // the only way to resize it.
    if (call.method == u"startResize" && call.argument.typeId() == QMetaType::Int) {
        if (const auto edges = edgesFor(call.argument.toInt())) {
            startResize(*edges);
            return MethodReply::success;
        }
    }
    return MethodReply::notImplemented;
}

std::optional<Qt::Edges> WindowHost::edgesFor(int hitCode)
{
    switch (hitCode) {
    case 10: return Qt::LeftEdge;
    case 11: return Qt::RightEdge;
    case 12: return Qt::TopEdge;
    case 13: return Qt::TopEdge | Qt::LeftEdge;
    case 14: return Qt::TopEdge | Qt::RightEdge;
    case 15: return Qt::BottomEdge;
    case 16: return Qt::BottomEdge | Qt::LeftEdge;
    case 17: return Qt::BottomEdge | Qt::RightEdge;
    default: return std::nullopt;
    }
}

void WindowHost::startDrag()
{
    QWindow *window = window_->windowHandle();
    if (window && window->startSystemMove())
        return;
    followPointer({});
}

void WindowHost::startResize(Qt::Edges edges)
{
    QWindow *window = window_->windowHandle();
    if (window && window->startSystemResize(edges))
        return;
    followPointer(edges);
}

void WindowHost::followPointer(Qt::Edges edges)
{
    // The request arrives after the press; a button already released ends the gesture.
    if (following_ || QGuiApplication::mouseButtons() == Qt::NoButton)
        return;
    following_ = true;
    gestureEdges_ = edges;
    gestureStart_ = lastPress_;
    gestureGeometry_ = window_->geometry();
    qApp->installEventFilter(this);
}

bool WindowHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_->windowHandle()) {
        if (event->type() == QEvent::MouseButtonPress)
            lastPress_ = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        following_ = false;
        qApp->removeEventFilter(this);
        return false;
    }
    if (event->type() != QEvent::MouseMove)
        return false;
    const QPoint delta = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - gestureStart_;
    QRect target = gestureGeometry_;
    if (!gestureEdges_) {
        target.translate(delta);
    } else {
        const QSize least = window_->minimumSizeHint().expandedTo(window_->minimumSize());
        if (gestureEdges_ & Qt::LeftEdge)
            target.setLeft(std::min(target.left() + delta.x(), target.right() - least.width()));
        if (gestureEdges_ & Qt::RightEdge)
            target.setRight(std::max(target.right() + delta.x(), target.left() + least.width()));
        if (gestureEdges_ & Qt::TopEdge)
            target.setTop(std::min(target.top() + delta.y(), target.bottom() - least.height()));
        if (gestureEdges_ & Qt::BottomEdge)
            target.setBottom(std::max(target.bottom() + delta.y(), target.top() + least.height()));
    }
    window_->setGeometry(target);
    return false;
}
