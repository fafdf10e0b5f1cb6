#pragma once

#include "ui/controls/surface.h"

class AppState;
class IconAction;
class ToneLabel;

// The row below the log: line count and limit, traffic counters, the active
// frame marker and checksum, and the log's actions.
class Footer : public Surface {
    Q_OBJECT
public:
    static constexpr int barHeight = 24;

    explicit Footer(AppState &state, QWidget *parent = nullptr);

    void refresh();

    QString linesText() const;
    QString rxText() const;
    QString txText() const;
    // Empty while hidden.
    QString markerText() const;
    QString crcText() const;

    IconAction *autoScrollAction() const { return autoScroll_; }
    IconAction *pauseAction() const { return pause_; }
    IconAction *clearAction() const { return clear_; }
    IconAction *demoAction() const { return demo_; }
    IconAction *exportAction() const { return export_; }

Q_SIGNALS:
    void exportRequested();

private:
    AppState &state_;
    ToneLabel *lines_;
    ToneLabel *rx_;
    ToneLabel *tx_;
    ToneLabel *marker_;
    ToneLabel *crc_;
    IconAction *autoScroll_;
    IconAction *pause_;
    IconAction *clear_;
    IconAction *demo_;
    IconAction *export_;
};
