#pragma once

#include <QWidget>

class QVBoxLayout;

// A boxed panel: background `panel`, 1-pixel `divider` outline, corner radius 3,
// holding a column of rows inset by `padding`.
class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(int padding, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return column_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *column_;
};
