#pragma once

#include <QTimer>
#include <QWidget>

class ToneLabel;

// A transient notice, compact, floating at the top left of the window's notice
// area (a widget named noticeAreaName, where it hides only what matters least,
// such as the oldest lines in view), or without one at the bottom right of the
// window above its status line. A new notice replaces the one still showing.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int showMs = 4000;
    static constexpr QStringView noticeAreaName = u"noticeArea";

    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend void showSnackBar(QWidget *from, const QString &text);
    SnackBar(QWidget *window, const QString &text);
    QWidget *noticeArea() const;
    void place();

    ToneLabel *label_;
    QTimer expiry_;
};

// Shows `text` in the outermost window `from` belongs to (past any dialogs), so
// that it outlives the dialog that asked for it.
void showSnackBar(QWidget *from, const QString &text);
