#include "ui/controls/hint.h"

#include "ui/controls/icon_label.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>

namespace {

constexpr double textSize = 11;
constexpr double lineHeight = 1.4;

} // namespace

Hint::Hint(const QString &text, QWidget *parent)
    : QWidget(parent), label_(new ToneLabel({}, &Pal::textMuted, uiFont(textSize)))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The icon box is one text line high, so the icon sits on the first line.
    const int firstLine = qRound(textSize * lineHeight);
    row->addWidget(new IconLabel(Icon::infoOutline, 12, &Pal::textMuted, QSize(12, firstLine)), 0, Qt::AlignTop);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::RichText);
    row->addWidget(label_, 1, Qt::AlignTop);
    setText(text);
}

void Hint::setText(const QString &text)
{
    text_ = text;
    label_->setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>")
                        .arg(qRound(lineHeight * 100))
                        .arg(text.toHtmlEscaped()));
}
