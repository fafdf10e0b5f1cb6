#include "ui/tabs/port_dropdown.h"

#include "ui/controls/painting.h"
#include "ui/tabs/port_item.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int textInset = 8;
constexpr int arrowBox = 22;

// Port entries in the opened list.
class PortItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), PortDropdown::itemHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Pal pal = Pal::of(option.widget);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillRect(option.rect, withAlpha(pal.text, 0.06));
        PortItem::paint(*painter, QRectF(option.rect).adjusted(textInset, 0, -textInset, 0),
                        static_cast<PortSource>(index.data(PortDropdown::sourceRole).toInt()),
                        index.data(Qt::DisplayRole).toString(), index.data(PortDropdown::displayNameRole).toString(),
                        pal);
    }
};

// The box's editor: while it has the keyboard it is a plain line editor of
// the port's name; otherwise it shows the chosen entry with its chip.
class PortLineEdit : public QLineEdit {
public:
    explicit PortLineEdit(QComboBox *box) : QLineEdit(box), box_(box)
    {
        setFrame(false);
        setProperty("bare", true);
        setFont(monoSmall().font);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (hasFocus()) {
            QLineEdit::paintEvent(event);
            return;
        }
        const int index = box_->currentIndex();
        if (index < 0)
            return;
        QPainter painter(this);
        PortItem::paint(painter, QRectF(rect()).adjusted(2, 0, 0, 0),
                        static_cast<PortSource>(box_->itemData(index, PortDropdown::sourceRole).toInt()),
                        box_->itemText(index), box_->itemData(index, PortDropdown::displayNameRole).toString(),
                        Pal::of(this));
    }

private:
    QComboBox *box_;
};

bool sameListing(const QList<SerialPortInfo> &a, const QList<SerialPortInfo> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SerialPortInfo &x, const SerialPortInfo &y) {
        return x.name == y.name && x.displayName == y.displayName && x.source == y.source;
    });
}

} // namespace

PortDropdown::PortDropdown(QWidget *parent) : MiniDropdown(itemHeight, parent)
{
    setEditable(true);
    setLineEdit(new PortLineEdit(this));
    setInsertPolicy(QComboBox::NoInsert);
    completer()->setCaseSensitivity(Qt::CaseSensitive);
    view()->setItemDelegate(new PortItemDelegate(this));
    // The box itself acts on Enter only through its completer's list.
    connect(lineEdit(), &QLineEdit::returnPressed, this, &PortDropdown::commitTyped);
}

bool PortDropdown::isEditing() const
{
    // The editor's focus is the box's own (the box is its focus proxy).
    return hasFocus();
}

void PortDropdown::showPorts(const QList<SerialPortInfo> &ports, const QString &selected)
{
    selected_ = selected;
    if (!sameListing(ports, listed_)) {
        listed_ = ports;
        // The model reset below empties the editor; what is being typed stays.
        const QString typed = lineEdit()->text();
        const int cursor = lineEdit()->cursorPosition();
        const bool editing = isEditing();
        const QSignalBlocker quiet(this);
        clear();
        for (const SerialPortInfo &port : ports) {
            addItem(port.name, port.name);
            const int row = count() - 1;
            setItemData(row, static_cast<int>(port.source), sourceRole);
            setItemData(row, port.displayName, displayNameRole);
        }
        if (editing) {
            lineEdit()->setText(typed);
            lineEdit()->setCursorPosition(cursor);
            return;
        }
    }
    if (!isEditing())
        showSelected();
}

void PortDropdown::showSelected()
{
    const QSignalBlocker quiet(this);
    setCurrentIndex(findData(selected_));
    lineEdit()->setText(currentIndex() >= 0 ? itemText(currentIndex()) : QString());
    lineEdit()->update();
}

void PortDropdown::commitTyped()
{
    // The box hands the editor's Enter to the editor a second time; only the
    // first, while editing, counts.
    if (!isEditing())
        return;
    const QString text = lineEdit()->text().trimmed();
    lineEdit()->clearFocus();
    if (text.isEmpty())
        return;
    // A listed name chooses that entry as the list would; anything else is a path.
    const int listed = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0)
        Q_EMIT changed(itemData(listed));
    else
        Q_EMIT pathTyped(text);
}

void PortDropdown::focusInEvent(QFocusEvent *event)
{
    MiniDropdown::focusInEvent(event);
    update(); // the outline shows the keyboard's place
    // Clicked or tabbed into: edit the name from scratch.
    if (event->reason() != Qt::PopupFocusReason)
        QMetaObject::invokeMethod(lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
}

void PortDropdown::focusOutEvent(QFocusEvent *event)
{
    MiniDropdown::focusOutEvent(event);
    update();
    // Left without Enter: the box shows the chosen port again.
    if (event->reason() != Qt::PopupFocusReason)
        showSelected();
}

void PortDropdown::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), pal.input, hasFocus() ? pal.accent : pal.border, 3);
    paintIcon(painter, QRectF(width() - arrowBox, 0, arrowBox, height()), Icon::expandMore, 14, pal.textMuted);
}
