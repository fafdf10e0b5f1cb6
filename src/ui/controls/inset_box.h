#pragma once

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

// A box set into a dialog: `input` fill, 1-pixel `divider` outline, corner
// radius 6, holding a column of rows inset by `padding`.
class InsetBox : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 6;

    explicit InsetBox(QMargins padding, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return column_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *column_;
};
