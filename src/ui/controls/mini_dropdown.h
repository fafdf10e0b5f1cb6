#pragma once

#include <QComboBox>

// A compact drop-down: items carry a value (QComboBox item data); choosing one
// reports its value through changed(). setValue() shows a value without reporting.
class MiniDropdown : public QComboBox {
    Q_OBJECT
public:
    static constexpr int boxHeight = 26;

    explicit MiniDropdown(int itemHeight = 32, QWidget *parent = nullptr);

    void setValue(const QVariant &value);
    QVariant value() const { return currentData(); }

Q_SIGNALS:
    void changed(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
};
