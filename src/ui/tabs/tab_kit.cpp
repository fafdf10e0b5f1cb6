#include "ui/tabs/tab_kit.h"

#include "session/app_state.h"
#include "ui/controls/app_input.h"
#include "ui/controls/key_val.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/controls/panel.h"
#include "ui/controls/tone_label.h"
#include "ui/store_setting.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace TabKit {

QVBoxLayout *tabColumn(QWidget *tab)
{
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

Panel *rowsPanel()
{
    auto *panel = new Panel(panelPadding);
    panel->column()->setSpacing(rowSpacing);
    return panel;
}

QWidget *withNote(QWidget *field, const QString &note)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(field);
    auto *text = new ToneLabel(note, &Pal::textMuted, uiFont(11));
    text->setElided(true);
    row->addWidget(text, 1);
    return holder;
}

NumBox *numBox(int value, int minimum, int maximum, int width)
{
    auto *box = new NumBox(value, minimum, maximum);
    box->setFixedWidth(width);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QWidget *switchLine(const QString &text, double textSize, PalRole tone, MiniSwitch *control, int height)
{
    auto *holder = new QWidget;
    holder->setFixedHeight(height);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *label = new ToneLabel(text, tone, uiFont(textSize));
    label->setElided(true);
    row->addWidget(label, 1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    return holder;
}

void store(AppInput *input, AppState &state, QString *field)
{
    QObject::connect(input, &AppInput::changed, &state,
                     [&state, field](const QString &text) { storeSetting(state, field, text); });
}

void store(NumBox *box, AppState &state, int *field)
{
    QObject::connect(box, &NumBox::changed, &state, [&state, field](int value) { storeSetting(state, field, value); });
}

void store(MiniSwitch *control, AppState &state, bool *field)
{
    QObject::connect(control, &MiniSwitch::changed, &state,
                     [&state, field](bool on) { storeSetting(state, field, on); });
}

KeyVal *rowWithKey(const QList<KeyVal *> &rows, const QString &key)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&key](const KeyVal *row) { return row->key() == key; });
    return found == rows.end() ? nullptr : *found;
}

} // namespace TabKit
