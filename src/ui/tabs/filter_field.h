#pragma once

#include <QWidget>

class AppInput;
class MiniSwitch;

// One scan filter: its label, a text input and a switch. Switched off, the input
// is empty and cannot be edited; every edit and every flip of the switch is
// reported at once, and the parent decides what is shown.
class FilterField : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelWidth = 64;

    explicit FilterField(const QString &label, const QString &hint = {}, QWidget *parent = nullptr);

    void setState(bool enabled, const QString &value);

    AppInput *input() const { return input_; }
    MiniSwitch *toggle() const { return switch_; }

Q_SIGNALS:
    void toggled(bool on);
    void edited(const QString &text);

private:
    AppInput *input_;
    MiniSwitch *switch_;
};
