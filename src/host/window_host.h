#pragma once

#include "ui/window_channel.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

// The host's side of the window channel for one top-level window: minimises,
// closes, moves and resizes it. Moving and resizing go through the window
// system; where it refuses (no window manager), the window follows the pointer
// by hand until the button is released.
class WindowHost : public QObject {
    Q_OBJECT
public:
    explicit WindowHost(QWidget *window);

    // Starts watching the window's presses; call once its native window exists.
    void watchPresses();

    MethodReply handle(const MethodCall &call);

    // The window edges a Windows hit-test code stands for, if it is a resize zone.
    static std::optional<Qt::Edges> edgesFor(int hitCode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startDrag();
    void startResize(Qt::Edges edges);
    void followPointer(Qt::Edges edges);

    QWidget *window_;
    // The gesture being followed by hand: the edges that move (none for a move),
    // and where the pointer and the window were when it began.
    Qt::Edges gestureEdges_;
    QPoint gestureStart_;
    // Where the last press on the window happened, in screen coordinates: the
    // gesture starts there, as the request arrives after the press.
    QPoint lastPress_;
    QRect gestureGeometry_;
    bool following_ = false;
};
