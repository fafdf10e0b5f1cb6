#pragma once

#include "ui/receive/log_row.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <functional>

class MergedLog;

// The rows of several sessions in one scrolling list, in the merged order:
// each row starts with its session's name in the session's colour, then reads
// as in the receive log (text, hex or both). Only the rows in view are laid
// out; while the view is at the end it follows new rows.
class MergedView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int sideInset = 10;
    static constexpr int sessionColumn = 132;

    // `colourOf` gives the colour index of a session by its place in the log's list.
    MergedView(MergedLog &log, std::function<int(int)> colourOf, QWidget *parent = nullptr);

    // Hex and mixed as the receive log's view switches read them.
    void setFormat(bool hex, bool mixed);
    // Takes in new rows at once (they are otherwise taken once per frame).
    void refresh();
    bool isAtEnd() const { return following_; }
    // The rows painted last, top first, as "session|row text".
    const QStringList &paintedTexts() const { return painted_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    RowOptions optionsFor(int session) const;

    MergedLog &log_;
    std::function<int(int)> colourOf_;
    bool hex_ = false;
    bool mixed_ = false;
    bool following_ = true;
    QTimer coalesce_;
    QStringList painted_;
};
