#pragma once

#include "session/plot_series.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>

class AppState;

// Turns the session's received frames into plot points: cuts each source's
// bytes into text lines (a line may span frames), reads their numbers and keeps
// them in a bounded store, while the plot is shown. It follows the session's
// plot window and is emptied by the receive panel's clear.
class PlotFeed : public QObject {
    Q_OBJECT
public:
    // A longer run of bytes without a line break is no printed line of numbers;
    // it is dropped up to its end rather than buffered.
    static constexpr qsizetype maxLineBytes = 16 * 1024;

    explicit PlotFeed(AppState &state, QObject *parent = nullptr);

    const PlotSeriesStore &store() const { return store_; }

Q_SIGNALS:
    void pointsAdded();
    void cleared();

private:
    struct Partial {
        QByteArray text;
        bool overlong = false;
    };

    void onFrame(const QByteArray &bytes, const QString &source, const QDateTime &time);
    void addLine(QByteArrayView line, qint64 timeMs);
    void followWindow();
    void clear();

    AppState &state_;
    PlotSeriesStore store_;
    QHash<QString, Partial> partial_; // the unfinished last line of each source
    bool refusalLogged_ = false;
};
