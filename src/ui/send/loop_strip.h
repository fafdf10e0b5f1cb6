#pragma once

#include <QWidget>

class AppState;
class IconAction;
class QVBoxLayout;

// The quick commands whose loop is running, one tinted row each with the
// command's name and a stop button; hidden while no loop runs.
class LoopStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22;

    explicit LoopStrip(AppState &state, QWidget *parent = nullptr);

    // The names shown, in list order.
    QStringList names() const;
    // The stop button of the row showing the command at `index`.
    IconAction *stopButtonOf(int index) const;

private:
    struct Shown {
        int index;
        QString name;
        int intervalMs;
        bool operator==(const Shown &) const = default;
    };
    void refresh();
    QWidget *row(const Shown &loop);

    AppState &state_;
    QVBoxLayout *column_;
    QList<Shown> shown_;
    QList<IconAction *> stops_;
};
