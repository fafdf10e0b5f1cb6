#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QSet>
#include <QWidget>

class AppState;
class ChipButton;
class MergedLog;
class MergedView;
class QHBoxLayout;
class ThemeController;
class ToneLabel;
class Workspace;

// A window of its own beside the sessions' window: the rows of the sessions
// picked here in one log, in the order they were received, each marked with
// its session; shown as text, hex or both, and exported as one file.
class MergedWindow : public QWidget {
    Q_OBJECT
public:
    explicit MergedWindow(Workspace &workspace, QWidget *parent = nullptr);
    ~MergedWindow() override;

    MergedLog &log() const { return *log_; }
    MergedView *view() const { return view_; }
    QList<ChipButton *> sessionChips() const { return chips_; }
    // Writes the merged rows to `path` (CSV by its ending, else text).
    void exportTo(const QString &path);
    bool isExporting() const { return exportWatch_.isRunning(); }

Q_SIGNALS:
    void exportEnded();

private:
    void rebuildChips();
    void follow();
    void setView(bool hex, bool mixed);
    void askExport();
    void onExportFinished();
    void showCount();

    Workspace &workspace_;
    ThemeController *theme_;
    MergedLog *log_;
    MergedView *view_;
    QHBoxLayout *chipRow_;
    QList<ChipButton *> chips_;
    ChipButton *text_;
    ChipButton *hex_;
    ChipButton *mixed_;
    ToneLabel *count_;
    // The sessions picked, by identity, so one that comes or goes leaves the others picked.
    QSet<const AppState *> picked_;
    QSet<const AppState *> themed_;
    QFutureWatcher<void> exportWatch_;
    QString exportPath_;
    qsizetype exportRows_ = 0;
};
