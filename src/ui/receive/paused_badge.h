#pragma once

#include <QWidget>

// "已暂停刷新" on a warning-tinted box, floated over the log while display
// refresh is paused.
class PausedBadge : public QWidget {
    Q_OBJECT
public:
    explicit PausedBadge(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
