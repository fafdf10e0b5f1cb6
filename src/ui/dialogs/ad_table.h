#pragma once

#include "ui/dialogs/adv_report.h"

#include <QWidget>

// The AD structures of one payload as a bordered table of length, type and
// decoded data; a single muted row when there is none.
class AdTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int lengthWidth = 44;
    static constexpr int typeWidth = 250;

    explicit AdTable(const QList<AdvReport::AdRow> &rows, QWidget *parent = nullptr);

    // The texts of the rows below the header, cell by cell.
    QList<QStringList> cells() const { return cells_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QStringList> cells_;
};
