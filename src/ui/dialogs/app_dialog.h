#pragma once

#include "ui/theme/icons.h"

#include <QDialog>
#include <QPointer>

class QScrollArea;
class QVBoxLayout;

// A dialog in the application's own look: no native caption, a rounded box on
// `popup` with a `border` outline, at most `maximum` and kept 24 px inside the
// window it opens over. While it is up that window lies under a dimmed veil; a
// press on the veil dismisses the dialog, as Escape does.
class AppDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int windowMargin = 24;
    static constexpr double cornerRadius = 6;

    ~AppDialog() override;

    // Sizes the dialog to its content within its limits and shows it; it is
    // deleted once closed.
    void present();

protected:
    AppDialog(QWidget *parent, QSize maximum, QMargins insets);

    // The column the dialog's content goes into.
    QVBoxLayout *column() const { return column_; }

    // An icon in `accent`, the title on one line, a flexible gap and a close button.
    QWidget *header(Icon icon, const QString &title);
    // `content` with `margins` of space around it.
    static QWidget *inset(QWidget *content, QMargins margins);
    // `content` in a transparent vertical scroller that asks for the content's
    // whole height, so the dialog's own limit decides how much of it shows.
    static QScrollArea *scrollingBody(QWidget *content);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSize limits() const;

    QSize maximum_;
    QVBoxLayout *column_;
    QPointer<QWidget> veil_;
};
