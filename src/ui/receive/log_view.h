#pragma once

#include "ui/receive/log_row.h"

#include <QAbstractScrollArea>

#include <memory>
#include <optional>
#include <unordered_map>

class AppState;
struct LogLine;

// The receive log as one scrolling, selectable list. Only the rows in view are
// laid out and painted, so its cost does not grow with the log: the position
// is a line and a pixel offset into it, and the scroll bar counts lines.
// Lines are known by their sequence number (the session's count of appended
// lines), which stays with a line while older ones are trimmed away.
// When the view moves by less than its height (following new lines, a wheel
// step) the painted pixels are moved and only what comes into view is drawn.
class LogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int sideInset = 10;
    static constexpr int endInset = 6; // above the first line and below the last

    explicit LogView(AppState &state, QWidget *parent = nullptr);
    ~LogView() override;

    // Takes in the session's current lines and options and follows new lines
    // to the end while auto-scroll is on and display is not paused.
    void refresh();
    // Rows leave out their source prefix while `shown` is false.
    void setShowsSource(bool shown);
    // The least width at which a row keeps a time, its icon and a body of
    // some 32 characters a line.
    static int readableWidth();
    // Keeps a band of `pixels` free of lines at the top (for the paused badge).
    void setTopBand(int pixels);

    void scrollToEnd();
    // Moves the view `pixels` towards the end (negative: towards the start).
    void scrollBy(double pixels);
    bool isAtEnd();
    // The sequence number of the line at the top of the view.
    quint64 topLine() const { return top_.line; }

    QString selectedText() const;
    void selectAll();
    void copySelection() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Position {
        quint64 line = 0;
        double offset = 0; // pixels of that line above the view
        auto operator<=>(const Position &) const = default;
    };
    struct TextPoint {
        quint64 line = 0;
        int position = 0; // in the row's text
        auto operator<=>(const TextPoint &) const = default;
    };

    quint64 firstLine() const;
    quint64 endLine() const; // one past the newest
    const LogLine &lineAt(quint64 line) const;
    LogRow &row(quint64 line);
    double rowWidth() const;
    Position endPosition();
    void setTop(Position position);
    // Pixels from `from` down to `to` (negative: up), when they lie less than
    // the view's height apart.
    std::optional<double> distance(Position from, Position to);
    // Brings the picture up to date with the position and the log: moves the
    // painted rows and asks for what is new, or asks for everything.
    void repaintMoved();
    void repaintAll();
    // Lines may be trimmed between a refresh and the next paint or event.
    // True when the top had to move.
    bool keepTopInLog();
    void syncScrollBar();
    TextPoint pointAt(QPoint point);
    void paintEmptyState(QPainter &painter, const Pal &pal);

    AppState &state_;
    RowOptions options_;
    bool showSource_ = true;
    std::unordered_map<quint64, std::unique_ptr<LogRow>> rows_;
    Position top_;
    Position end_;
    // The session's appendedLines when the view last followed it to the end.
    std::optional<quint64> followed_;
    // What the viewport's pixels show when no paint is pending: the rows from
    // `top`, complete down to `completeBottom`.
    struct Picture {
        Position top;
        double completeBottom = 0;
    };
    std::optional<Picture> picture_;
    bool paintPending_ = false;
    std::optional<TextPoint> anchor_;
    TextPoint cursor_;
    bool selecting_ = false;
};
