#pragma once

#include <QComboBox>

// A compact drop-down: items carry a value (QComboBox item data); choosing one
// reports its value through changed(). setValue() shows a value without reporting.
// It is never narrower than its longest item needs, so no item is cut short.
class MiniDropdown : public QComboBox {
    Q_OBJECT
public:
    static constexpr int boxHeight = 26;

    explicit MiniDropdown(int itemHeight = 32, QWidget *parent = nullptr);

    void setValue(const QVariant &value);
    QVariant value() const { return currentData(); }
    // A fixed width of at least `width`, wider where an item needs it.
    void setLeastWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void changed(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
};
