#include "ui/dialogs/auto_reply_dialog.h"

#include "session/app_state.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/field_row.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/inset_box.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/edit_form.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

ToneLabel *oneLine(const QString &text, PalRole tone)
{
    auto *label = new ToneLabel(text, tone, monoSmall().font);
    label->setElided(true);
    return label;
}

} // namespace

AutoReplyDialog::AutoReplyDialog(AppState &state, QWidget *parent)
    : ListDialog(state, maxWidth,
                 {Icon::reply, tr("自动应答规则"), tr("还没有规则，点右上角「新增」。"),
                  tr("收到匹配内容时自动回复（P2 功能，UI 已预留）")},
                 parent)
{
    rebuild();
}

int AutoReplyDialog::count() const
{
    return static_cast<int>(state_.settings.autoReplies.size());
}

bool AutoReplyDialog::stale() const
{
    return shown_ != state_.settings.autoReplies;
}

QWidget *AutoReplyDialog::tile(int index)
{
    if (index == 0)
        shown_ = state_.settings.autoReplies;
    return ruleTile(index);
}

QWidget *AutoReplyDialog::ruleTile(int index)
{
    const AutoReplyRule &rule = state_.settings.autoReplies.at(index);
    auto *box = new InsetBox(QMargins(10, 6, 6, 6));

    auto *enabled = new MiniSwitch(rule.enabled);
    connect(enabled, &MiniSwitch::changed, this, [this, index](bool on) {
        state_.settings.autoReplies[index] = state_.settings.autoReplies.at(index).copyWith(on);
        state_.touch();
    });

    QList<QWidget *> matchLine{oneLine(rule.match, &Pal::text),
                               new ToneLabel(rule.exact ? tr("等于") : tr("包含"),
                                             &Pal::textMuted, uiFont(10.5))};
    if (rule.hexMatch)
        matchLine << new ToneLabel(QStringLiteral("HEX"), &Pal::warn, uiFont(10.5));
    auto *first = spreadRow(matchLine, {}, 5);
    auto *second = spreadRow({new IconLabel(Icon::subdirectoryArrowRight, 11, &Pal::textMuted, QSize(11, 11)),
                              oneLine(rule.reply, &Pal::textDim)},
                             {}, 3);
    auto *texts = new QWidget;
    auto *lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(first);
    lines->addWidget(second);

    auto *editAction = new IconAction(Icon::edit, tr("编辑"));
    connect(editAction, &QAbstractButton::clicked, this, [this, index] { edit(index); });
    auto *remove = new IconAction(Icon::deleteOutline, tr("删除"));
    connect(remove, &QAbstractButton::clicked, this, [this, index] {
        state_.settings.autoReplies.removeAt(index);
        state_.touch();
    });

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(enabled, 0, Qt::AlignVCenter);
    row->addWidget(texts, 1);
    row->addWidget(editAction, 0, Qt::AlignVCenter);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    box->column()->addLayout(row);
    return box;
}

void AutoReplyDialog::edit(std::optional<int> index)
{
    const AutoReplyRule start = index ? state_.settings.autoReplies.at(*index) : AutoReplyRule{};
    auto *form = new EditForm(index ? tr("编辑应答规则") : tr("新增应答规则"), formWidth, this);

    auto *match = new AppInput(start.match);
    match->setObjectName(QStringLiteral("match"));
    match->setHint(tr("收到什么内容时触发"));
    match->setMonospace(true);
    auto *reply = new AppInput(start.reply);
    reply->setObjectName(QStringLiteral("reply"));
    reply->setHint(tr("自动发送的内容"));
    reply->setMonospace(true);

    // The form's own flags until "确定"; a new rule starts exact.
    auto draft = std::make_shared<AutoReplyRule>(start);

    auto *flags = new QWidget;
    auto *flow = new FlowLayout(flags, 6);
    flow->addWidget(form->flagChip(tr("匹配 HEX"), &draft->hexMatch));
    flow->addWidget(form->flagChip(tr("回复 HEX"), &draft->hexReply));
    flow->addWidget(form->flagChip(tr("精确相等"), &draft->exact));

    auto *tip = new ToneLabel(tr("提示：包含匹配适合 AT 命令这类不定长报文。"), &Pal::textMuted, uiFont(11));
    tip->setWordWrap(true);

    form->fields()->addWidget(new FieldRow(tr("匹配"), match));
    form->fields()->addWidget(new FieldRow(tr("回复"), reply));
    form->fields()->addWidget(flags);
    form->fields()->addWidget(tip);

    form->onConfirm([this, index, match, reply, draft] {
        AutoReplyRule stored = *draft;
        stored.match = match->text();
        stored.reply = reply->text();
        // The switch on the tile decides `enabled`; a new rule starts on.
        if (index)
            state_.settings.autoReplies[*index] = stored;
        else
            state_.settings.autoReplies.append(stored);
        state_.touch();
    });
    form->present();
}

void showAutoReplyDialog(QWidget *parent, AppState &state)
{
    (new AutoReplyDialog(state, parent))->present();
}
