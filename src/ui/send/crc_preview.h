#pragma once

#include <QAbstractButton>

// The checksum of what is typed, as an accent-tinted box; a click opens the
// calculator.
class CrcPreview : public QAbstractButton {
    Q_OBJECT
public:
    explicit CrcPreview(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
