#include "ui/controls/field_box.h"

#include "ui/controls/painting.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace {

constexpr int sidePadding = 8;

} // namespace

FieldBox::FieldBox(QWidget *parent) : QWidget(parent), row_(new QHBoxLayout(this)), editor_(new QLineEdit)
{
    setFixedHeight(boxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row_->setSpacing(4);
    editor_->setFrame(false);
    editor_->setProperty("bare", true);
    editor_->setFont(uiFont(12));
    editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
    row_->addWidget(editor_, 1);
    setFocusProxy(editor_);
}

void FieldBox::replaceText(const QString &text)
{
    editor_->setText(text);
    editor_->setCursorPosition(static_cast<int>(text.size()));
}

void FieldBox::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), isEnabled() ? pal.input : pal.bar, isEnabled() ? pal.border : pal.divider, 3);
}
