/*
 * Turns pointer positions near the page's edges into a resize cursor or a resize request. A filter
 * on the page waits for it to be shown and then puts a second filter on the native window, which
 * runs moves and presses through edgeAt. The cursor is an application-wide override, and
 * cursorEdge_ records whether this object has one set.
 */
#include "ui/window_resize_area.h"

#include "ui/window_channel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowResizeArea::WindowResizeArea(QWidget *page, WindowChannel &channel)
    : QObject(page), page_(page), channel_(channel)
{
    // The native window only exists once the page is shown.
    page->installEventFilter(this);
}

WindowResizeArea::~WindowResizeArea()
{
    // An override cursor belongs to the application and would outlast this object.
    showCursor(std::nullopt);
}

std::optional<int> WindowResizeArea::edgeAt(QPointF pos, QSizeF size)
{
    const bool left = pos.x() <= margin;
    const bool right = pos.x() >= size.width() - margin;
    const bool top = pos.y() <= margin;
    const bool bottom = pos.y() >= size.height() - margin;
    // Corners are tested before sides because a corner meets both side tests: in a page of 800 by
    // 600, (3, 4) is left and top and gives 13, while (3, 300) gives 10.
    if (top && left)
        return 13;
    if (top && right)
        return 14;
    if (bottom && left)
        return 16;
    if (bottom && right)
        return 17;
    if (left)
        return 10;
    if (right)
        return 11;
    if (top)
        return 12;
    if (bottom)
        return 15;
    return std::nullopt;
}

Qt::CursorShape WindowResizeArea::cursorFor(int edge)
{
    switch (edge) {
    case 13:
    case 17: return Qt::SizeFDiagCursor;
    case 14:
    case 16: return Qt::SizeBDiagCursor;
    case 10:
    case 11: return Qt::SizeHorCursor;
    default: return Qt::SizeVerCursor;
    }
}

bool WindowResizeArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == page_) {
        // Pointer events reach the native window before any widget, whatever the
        // widgets' mouse tracking, so the zones are watched there.
        if (event->type() == QEvent::Show && !window_) {
            window_ = page_->window()->windowHandle();
            if (window_)
                window_->installEventFilter(this);
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // While a button is held the cursor stays as it was, so dragging across an edge doesn't
        // change it.
        if (mouse->buttons() == Qt::NoButton)
            showCursor(edgeAt(page_->mapFrom(page_->window(), mouse->position()), page_->size()));
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (const auto edge = edgeAt(page_->mapFrom(page_->window(), mouse->position()), page_->size()))
            channel_.startResize(*edge);
        break;
    }
    case QEvent::Leave: showCursor(std::nullopt); break;
    default: break;
    }
    return false;
}

void WindowResizeArea::showCursor(std::optional<int> edge)
{
    if (edge == cursorEdge_)
        return;
    // Override cursors form a stack: one is pushed on entering a zone, swapped between zones and
    // popped on leaving, so this object has at most one entry there.
    if (!edge)
        QGuiApplication::restoreOverrideCursor();
    else if (cursorEdge_)
        QGuiApplication::changeOverrideCursor(cursorFor(*edge));
    else
        QGuiApplication::setOverrideCursor(cursorFor(*edge));
    cursorEdge_ = edge;
}
