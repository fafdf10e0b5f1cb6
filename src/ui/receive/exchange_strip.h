#pragma once

#include "ui/controls/surface.h"

class AppState;
class ToneLabel;

// A thin row above the footer while exchanges are timed: how many sends were
// answered or timed out, and the spread of the reply times.
class ExchangeStrip : public Surface {
    Q_OBJECT
public:
    static constexpr int barHeight = 22;

    explicit ExchangeStrip(AppState &state, QWidget *parent = nullptr);

    void refresh();
    QString countsText() const;
    QString timesText() const;

private:
    AppState &state_;
    ToneLabel *counts_;
    ToneLabel *timeouts_;
    ToneLabel *times_;
};
