#include "ui/controls/captioned.h"

#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>

QWidget *captioned(const QString &caption, QWidget *control, int gap)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    row->addWidget(new ToneLabel(caption, &Pal::textDim, uiFont(11.5)));
    row->addWidget(control);
    return holder;
}
