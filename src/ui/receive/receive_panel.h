#pragma once

#include <QFutureWatcher>
#include <QWidget>

class AppState;
class ConfigBar;
class FileProgressBar;
class Footer;
class LogView;
class PausedBadge;
class PlotView;
class QSplitter;

// The upper part of the work column: receive options, the log, and the footer
// with counters and actions. Everything it shows comes from the session.
class ReceivePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int badgeTop = 8;
    static constexpr int badgeRight = 12;

    explicit ReceivePanel(AppState &state, QWidget *parent = nullptr);
    // An export still running is cancelled and waited for: no worker writes
    // on after the window has gone.
    ~ReceivePanel() override;

    // Writes the log as it is now to `path` (CSV when it ends in .csv, text
    // otherwise) in the background, with progress and a cancel button, and
    // tells the user where it went or why it did not.
    void exportTo(const QString &path);
    bool isExporting() const { return exportWatch_.isRunning(); }
    void cancelExport() { exportWatch_.cancel(); }

    ConfigBar *configBar() const { return configBar_; }
    LogView *logView() const { return logView_; }
    Footer *footer() const { return footer_; }
    PausedBadge *pausedBadge() const { return badge_; }
    PlotView *plotView() const { return plotView_; }

Q_SIGNALS:
    // An export ended (written, cancelled or failed) and was reported.
    void exportEnded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void askExport();
    void placeBadge();
    void arrangeViews();
    void onExportFinished();

    AppState &state_;
    ConfigBar *configBar_;
    LogView *logView_;
    Footer *footer_;
    PausedBadge *badge_;
    QWidget *exportRow_;
    FileProgressBar *exportProgress_;
    QFutureWatcher<void> exportWatch_;
    QString exportPath_;
    qsizetype exportLines_ = 0;
    PlotView *plotView_;
    QSplitter *views_;
};
