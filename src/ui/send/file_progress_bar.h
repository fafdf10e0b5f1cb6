#pragma once

#include <QWidget>

// How much of a file has gone out: an accent fill over the field colour, with
// the share written on it.
class FileProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit FileProgressBar(QWidget *parent = nullptr);

    void setProgress(qint64 done, qint64 total);
    // Whole percent, 100 only when everything is done.
    int percent() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 done_ = 0;
    qint64 total_ = 0;
};
