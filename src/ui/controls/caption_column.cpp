#include "ui/controls/caption_column.h"

#include "ui/controls/tone_label.h"

#include <QHash>
#include <QWidget>

#include <algorithm>

namespace {
constexpr char leastWidthKey[] = "captionLeastWidth";
// A caption as wide as its text still keeps this much room before its field.
constexpr int gapAfterText = 8;

int widthFor(const ToneLabel *caption)
{
    return caption->sizeHint().width() + gapAfterText;
}
} // namespace

namespace CaptionColumn {

void enlist(ToneLabel *caption, int leastWidth)
{
    caption->setProperty(leastWidthKey, leastWidth);
    caption->setFixedWidth(std::max(leastWidth, widthFor(caption)));
}

void fit(QWidget *column)
{
    if (!column)
        return;
    QHash<int, QList<ToneLabel *>> byLeastWidth;
    for (QWidget *row : column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        for (ToneLabel *caption : row->findChildren<ToneLabel *>(Qt::FindDirectChildrenOnly)) {
            const QVariant least = caption->property(leastWidthKey);
            if (least.isValid())
                byLeastWidth[least.toInt()] << caption;
        }
    }
    for (auto group = byLeastWidth.cbegin(); group != byLeastWidth.cend(); ++group) {
        int width = group.key();
        for (const ToneLabel *caption : group.value())
            width = std::max(width, widthFor(caption));
        for (ToneLabel *caption : group.value())
            caption->setFixedWidth(width);
    }
}

} // namespace CaptionColumn
