#pragma once

#include <QWidget>

class QHBoxLayout;
class QLineEdit;

// The box shared by the number box and the text input: 26 high, rounded, with a
// borderless single-line editor inside. Disabled, it greys out to the bar colour.
class FieldBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxHeight = 26;

    QLineEdit *editor() const { return editor_; }

protected:
    explicit FieldBox(QWidget *parent);

    QHBoxLayout *row() const { return row_; }
    // Cursor at the end, as after the parent replaces the text.
    void replaceText(const QString &text);

    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *row_;
    QLineEdit *editor_;
};
