#pragma once

#include <QAbstractButton>

class QPainter;

// A painted button that shows the pointer over it and a press in progress as a
// light veil of the text colour (the ink of the compact controls).
class InkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit InkButton(QWidget *parent = nullptr);

protected:
    void paintInk(QPainter &painter, const QRectF &box, double radius) const;
};
