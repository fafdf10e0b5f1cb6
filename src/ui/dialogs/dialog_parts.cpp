#include "ui/dialogs/dialog_parts.h"

#include "ui/controls/surface.h"

#include <QVBoxLayout>

BodyScroll::BodyScroll()
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
}

QSize BodyScroll::sizeHint() const
{
    return widget() ? widget()->sizeHint().grownBy(contentsMargins()) : QScrollArea::sizeHint();
}

QWidget *dialogDivider()
{
    auto *line = new Surface(&Pal::divider);
    line->setFixedHeight(1);
    return line;
}

QWidget *insetBy(QWidget *content, QMargins margins)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    return holder;
}
