#pragma once

#include "codec/plot_line_reader.h"
#include "session/plot_series.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>

class AppState;

// Turns the session's received bytes into plot points while the plot is
// shown: cuts each source's bytes into text lines as they arrive (a line may
// span reads; each point takes the time its line ended), reads their values
// in the session's encoding and keeps them in a bounded store. A line is
// always read whole from one unbroken run of bytes: where bytes were missed
// (paused, plot hidden, a serial port just opened) or the plot was cleared
// mid-line, the rest of that line is thrown away; a new channel starts afresh.
class PlotFeed : public QObject {
    Q_OBJECT
public:
    // A longer run of bytes without a line break is no printed line of numbers;
    // it is dropped up to its end rather than buffered.
    static constexpr qsizetype maxLineBytes = 16 * 1024;

    explicit PlotFeed(AppState &state, QObject *parent = nullptr);

    const PlotSeriesStore &store() const { return store_; }

    // Named values from elsewhere than text lines (decoded frame fields), at `timeMs`.
    void addValues(const QList<PlotLine::Value> &values, qint64 timeMs);
    void removeSeries(const QString &name);

Q_SIGNALS:
    void pointsAdded();
    // The store's series changed other than by growing: draw them afresh.
    void cleared();

private:
    struct Source {
        QByteArray partial; // the unfinished last line
        bool skipping = false; // throwing bytes away up to the next line end
        PlotLineReader reader;
    };

    void onBytes(const QByteArray &bytes, const QString &sender, const QDateTime &time);
    // Bytes that went by unread: the line they end in is not read.
    void missed(Source &source, QByteArrayView bytes);
    void skipRestOfLine(Source &source);
    void addLine(Source &source, QByteArrayView line, qint64 timeMs);
    void followSession();
    void clear();

    AppState &state_;
    PlotSeriesStore store_;
    QHash<QString, Source> sources_;
    bool wasConnected_ = false;
    bool fullLogged_ = false;
    bool tooLongLogged_ = false;
};
