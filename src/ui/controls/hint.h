#pragma once

#include <QWidget>

class ToneLabel;

// A muted note with an information icon; long text wraps.
class Hint : public QWidget {
    Q_OBJECT
public:
    explicit Hint(const QString &text, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }

private:
    QString text_;
    ToneLabel *label_;
};
