#pragma once

#include "ui/controls/surface.h"

class AppState;
class StatusDot;
class ToneLabel;

// The status line at the bottom: connection, channel, traffic, rate, config file
// and version.
class StatusBar : public Surface {
    Q_OBJECT
public:
    static constexpr int barHeight = 24;

    explicit StatusBar(AppState &state, QWidget *parent = nullptr);

    // The receive rate in KB/s (1 KB = 1024 bytes) with one decimal.
    static QString rateText(double bytesPerSecond);

    // The texts of the cells, left to right.
    QStringList texts() const;
    const StatusDot *dot() const { return dot_; }

private:
    void refresh();

    AppState &state_;
    StatusDot *dot_;
    ToneLabel *connection_;
    ToneLabel *channel_;
    ToneLabel *summary_;
    ToneLabel *tx_;
    ToneLabel *rx_;
    ToneLabel *rate_;
    ToneLabel *config_;
    ToneLabel *version_;
};
