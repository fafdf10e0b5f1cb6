#pragma once

#include "model/enums.h"
#include "session/log_text.h"
#include "model/records.h"
#include "ui/theme/pal.h"

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class AppState;
class QPainter;
class QTextLayout;

// The session's options that decide how a row reads and looks.
struct RowOptions {
    LogText::BodyFormat format;
    bool showTimestamp = true;
    QString frameMarker;
    CrcMode rxCrc = CrcMode::none;
    bool rxCrcSwap = false;
    // A column too narrow for the peer beside each line leaves it out.
    bool showSource = true;

    static RowOptions of(const AppState &state);
    bool operator==(const RowOptions &) const = default;
};

// One log line laid out for a given width: the time column, the direction
// icon, the source prefix, the wrapping body and, on received lines, the
// verdict tag. Its text (what a selection copies) runs through those parts in
// that order; positions in it are what hitTest() returns and paint() highlights.
// The text is shaped once, here; painting draws the shaped glyphs as they are.
// The height is whole pixels, so rows stack on the pixel grid and a view can
// move painted rows without redrawing them.
class LogRow {
public:
    static constexpr double timeColumn = 92;
    static constexpr double iconColumn = 18;
    static constexpr double iconSize = 11;
    static constexpr double tagGap = 8;
    static constexpr double padding = 1.2; // above and below

    LogRow(const LogLine &line, const RowOptions &options, double width);
    ~LogRow();
    LogRow(const LogRow &) = delete;
    LogRow &operator=(const LogRow &) = delete;

    // The selectable text of `line`, the same as a laid-out row's text().
    static QString plainText(const LogLine &line, const RowOptions &options);

    double height() const { return height_; }
    const QString &text() const { return text_; }
    const QString &body() const { return body_; }
    const QString &tagText() const { return tagText_; }
    bool tagPassed() const { return tagPassed_; }

    // The text position nearest to `point` (row coordinates).
    int hitTest(QPointF point) const;
    // Draws the row with its top-left at `origin`, the text positions
    // [selectionStart, selectionEnd) highlighted.
    void paint(QPainter &painter, QPointF origin, const Pal &pal, int selectionStart, int selectionEnd) const;

private:
    struct Part {
        std::unique_ptr<QTextLayout> layout;
        QList<QGlyphRun> glyphs; // the layout's, kept for painting
        QPointF origin;
        double height = 0; // its lines at the style's line height
        int start = 0;     // in text_
        PalRole tone;
    };
    static Part layOut(const QString &text, const QFont &font, double lineHeight, PalRole tone, QPointF origin,
                       double wrapWidth);
    static double widthOf(const Part &part);
    // Adds `part` to the row and its text to the row's text.
    void place(Part part);

    std::vector<Part> parts_;
    QString text_;
    QString body_;
    QString tagText_;
    double height_ = 0;
    LogDir dir_;
    bool tagPassed_ = true;
    QRectF iconBox_;
};
