#include "ui/controls/mini_dropdown.h"

#include "ui/controls/painting.h"
#include "ui/controls/wheel_guard.h"
#include "ui/theme/icons.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int textInset = 8;
constexpr int arrowBox = 22;

// Items of the opened list at a fixed height.
class ItemDelegate : public QStyledItemDelegate {
public:
    ItemDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

} // namespace

MiniDropdown::MiniDropdown(int itemHeight, QWidget *parent) : QComboBox(parent)
{
    setFixedHeight(boxHeight);
    setFont(uiFont(12));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Items come and go after construction; the layout must hear of each.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    view()->setItemDelegate(new ItemDelegate(itemHeight, this));
    guardWheel(this);
    connect(this, &QComboBox::activated, this, [this](int index) { Q_EMIT changed(itemData(index)); });
}

void MiniDropdown::setValue(const QVariant &value)
{
    setCurrentIndex(findData(value));
}

void MiniDropdown::setLeastWidth(int width)
{
    setMinimumWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MiniDropdown::sizeHint() const
{
    int longest = 0;
    for (int i = 0; i < count(); ++i)
        longest = std::max(longest, fontMetrics().horizontalAdvance(itemText(i)));
    // One pixel more than the text: the elision in paintEvent is strict.
    return {textInset + longest + 1 + arrowBox, boxHeight};
}

QSize MiniDropdown::minimumSizeHint() const
{
    return sizeHint();
}

void MiniDropdown::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), pal.input, pal.border, 3);
    if (hasKeyboardFocus(*this))
        paintFocusRing(painter, rect(), pal.accent, 3);
    const QRect textRect(textInset, 0, width() - textInset - arrowBox, height());
    painter.setPen(pal.text);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect.width()));
    paintIcon(painter, QRectF(width() - arrowBox, 0, arrowBox, height()), Icon::expandMore, 14, pal.textMuted);
}
