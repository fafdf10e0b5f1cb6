#pragma once

#include <QMargins>
#include <QScrollArea>

// A scroll area that asks for its content's whole height; the dialog's own
// limit decides how much of it shows.
class BodyScroll : public QScrollArea {
public:
    BodyScroll();
    QSize sizeHint() const override;
};

// A horizontal `divider` line across the dialog.
QWidget *dialogDivider();

// `content` inside `margins`.
QWidget *insetBy(QWidget *content, QMargins margins);
