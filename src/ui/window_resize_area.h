#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <optional>

class QWidget;
class QWindow;
class WindowChannel;

// Watches the pointer over a whole window without taking any event away from the
// content: near an edge or corner it shows the matching resize cursor, and a press
// there asks the window host to resize from that edge.
class WindowResizeArea : public QObject {
    Q_OBJECT
public:
    static constexpr double margin = 6;

    // Watches `page`, which fills its window.
    WindowResizeArea(QWidget *page, WindowChannel &channel);
    ~WindowResizeArea() override;

    // The hit-test code of the resize zone under `pos` in a page of `size`, if any.
    static std::optional<int> edgeAt(QPointF pos, QSizeF size);
    static Qt::CursorShape cursorFor(int edge);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCursor(std::optional<int> edge);

    QWidget *page_;
    WindowChannel &channel_;
    QWindow *window_ = nullptr;
    std::optional<int> cursorEdge_;
};
