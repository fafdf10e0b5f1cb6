#include "ui/dialogs/field_table.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_input.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

enum Column { nameColumn, offsetColumn, typeColumn, orderColumn, bitsColumn, scaleColumn, valueOffsetColumn,
              unitColumn, removeColumn };

AppInput *cell(const QString &value, int width, const QString &hint = {})
{
    auto *input = new AppInput(value);
    input->setMonospace(true);
    input->setFixedWidth(width);
    if (!hint.isEmpty())
        input->setHint(hint);
    return input;
}

template <typename E> MiniDropdown *enumDropdown(E value, int width)
{
    auto *dropdown = new MiniDropdown;
    for (std::size_t i = 0; i < enumCount<E>(); ++i)
        dropdown->addItem(label(static_cast<E>(i)), static_cast<int>(i));
    dropdown->setLeastWidth(width);
    dropdown->setValue(static_cast<int>(value));
    return dropdown;
}

QString number(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

FieldTable::FieldTable(QWidget *parent) : QWidget(parent), grid_(new QGridLayout)
{
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(4);
    grid_->setVerticalSpacing(4);
    const QStringList captions{tr("名称"), tr("位置"), tr("类型"), tr("字节序"), tr("位"), tr("缩放"), tr("偏移"), tr("单位")};
    for (int column = 0; column < captions.size(); ++column)
        grid_->addWidget(new ToneLabel(captions[column], &Pal::textMuted, uiFont(11)), 0, column);

    auto *add = new AppButton(AppButton::Look::text, tr("添加字段"), Icon::add);
    add->setObjectName(QStringLiteral("addField"));
    connect(add, &QAbstractButton::clicked, this, [this] {
        addRow();
        Q_EMIT edited();
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(grid_);
    column->addWidget(add, 0, Qt::AlignLeft);
}

void FieldTable::setFields(const QList<FieldDefinition> &fields)
{
    while (!rows_.isEmpty())
        removeRow(rows_.last().remove);
    for (const FieldDefinition &field : fields)
        addRow(field);
}

void FieldTable::addRow(const FieldDefinition &field)
{
    Row row{cell(field.name, 84, tr("名称")),
            cell(QString::number(field.offset), 48),
            enumDropdown(field.type, 58),
            enumDropdown(field.order, 58),
            cell(field.bits > 0 ? QStringLiteral("%1:%2").arg(field.firstBit).arg(field.bits) : QString(), 48,
                 QStringLiteral("0:4")),
            cell(number(field.scale), 56),
            cell(number(field.valueOffset), 56),
            cell(field.unit, 48),
            new IconAction(Icon::deleteOutline, tr("删除字段"))};
    const QList<std::pair<QWidget *, const char *>> named{
        {row.name, "fieldName"},   {row.offset, "fieldOffset"}, {row.type, "fieldType"},
        {row.order, "fieldOrder"}, {row.bits, "fieldBits"},     {row.scale, "fieldScale"},
        {row.valueOffset, "fieldValueOffset"}, {row.unit, "fieldUnit"}};
    for (const auto &[widget, name] : named)
        widget->setObjectName(QString::fromLatin1(name));
    row.bits->setToolTip(tr("整数的一部分：起始位:位数（0 为最低位），留空取整个值"));
    for (AppInput *input : {row.name, row.offset, row.bits, row.scale, row.valueOffset, row.unit})
        connect(input, &AppInput::changed, this, &FieldTable::edited);
    for (MiniDropdown *dropdown : {row.type, row.order})
        connect(dropdown, &MiniDropdown::changed, this, &FieldTable::edited);
    connect(static_cast<IconAction *>(row.remove), &QAbstractButton::clicked, this, [this, button = row.remove] {
        removeRow(button);
        Q_EMIT edited();
    });
    const int at = int(rows_.size()) + 1;
    const QList<QWidget *> widgets{row.name, row.offset, row.type, row.order, row.bits,
                                   row.scale, row.valueOffset, row.unit, row.remove};
    for (int column = 0; column < widgets.size(); ++column)
        grid_->addWidget(widgets[column], at, column);
    rows_ << row;
}

void FieldTable::removeRow(QWidget *removeButton)
{
    const auto it = std::find_if(rows_.begin(), rows_.end(), [removeButton](const Row &row) { return row.remove == removeButton; });
    if (it == rows_.end())
        return;
    for (QWidget *widget : std::initializer_list<QWidget *>{it->name, it->offset, it->type, it->order, it->bits, it->scale,
                                                            it->valueOffset, it->unit, it->remove})
        widget->deleteLater();
    rows_.erase(it);
    relayOut();
}

void FieldTable::relayOut()
{
    // Rows below a removed one move up, so the grid has no empty line.
    for (int i = 0; i < rows_.size(); ++i) {
        const Row &row = rows_[i];
        const QList<QWidget *> widgets{row.name, row.offset, row.type, row.order, row.bits,
                                       row.scale, row.valueOffset, row.unit, row.remove};
        for (int column = 0; column < widgets.size(); ++column) {
            grid_->removeWidget(widgets[column]);
            grid_->addWidget(widgets[column], i + 1, column);
        }
    }
}

std::variant<QList<FieldDefinition>, QString> FieldTable::fields() const
{
    QList<FieldDefinition> fields;
    for (int i = 0; i < rows_.size(); ++i) {
        const Row &row = rows_[i];
        const auto problem = [i](const QString &what) {
            return tr("第 %1 个字段的「%2」不是数字").arg(i + 1).arg(what);
        };
        FieldDefinition field;
        field.name = row.name->text().trimmed();
        bool ok = false;
        field.offset = row.offset->text().trimmed().toInt(&ok);
        if (!ok)
            return problem(tr("位置"));
        field.type = static_cast<FieldType>(row.type->value().toInt());
        field.order = static_cast<ByteOrder>(row.order->value().toInt());
        const QString bits = row.bits->text().trimmed();
        if (!bits.isEmpty()) {
            const QStringList parts = bits.split(u':');
            bool firstOk = false;
            bool countOk = false;
            if (parts.size() == 2) {
                field.firstBit = parts[0].trimmed().toInt(&firstOk);
                field.bits = parts[1].trimmed().toInt(&countOk);
            }
            if (!firstOk || !countOk)
                return tr("第 %1 个字段的「位」应写作 起始位:位数，如 0:4").arg(i + 1);
        }
        field.scale = row.scale->text().trimmed().toDouble(&ok);
        if (!ok)
            return problem(tr("缩放"));
        field.valueOffset = row.valueOffset->text().trimmed().toDouble(&ok);
        if (!ok)
            return problem(tr("偏移"));
        field.unit = row.unit->text().trimmed();
        fields << field;
    }
    return fields;
}
