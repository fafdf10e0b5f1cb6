#include "ui/controls/field_row.h"

#include "ui/controls/caption_column.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>

FieldRow::FieldRow(const QString &label, QWidget *field, int labelWidth, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *caption = new ToneLabel(label, &Pal::textDim, uiFont(11.5));
    CaptionColumn::enlist(caption, labelWidth);
    row->addWidget(caption);
    row->addWidget(field, 1);
}

void FieldRow::showEvent(QShowEvent *event)
{
    CaptionColumn::fit(parentWidget());
    QWidget::showEvent(event);
}
