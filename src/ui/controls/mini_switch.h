#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

// A small on/off switch. A click asks for the opposite value through changed();
// the switch only moves when the parent sets the new value with setChecked().
class MiniSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize trackSize{28, 16};
    static constexpr int animationMs = 120;

    explicit MiniSwitch(bool on = false, QWidget *parent = nullptr);

    QSize sizeHint() const override { return trackSize; }

Q_SIGNALS:
    void changed(bool on);

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Both run from 0 (off) to 1 (on): the colours change evenly, the thumb eases out.
    QVariantAnimation colour_;
    QVariantAnimation thumb_;
};
