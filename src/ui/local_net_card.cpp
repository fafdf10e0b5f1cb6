/*
 * Shows four address rows and rewrites them from the network fields of AppState. The refresh and
 * fetch buttons only ask the state for new data; the RefreshGate is handed refresh(), which brings
 * the rows in line with whatever the state then holds. addRow() files each row in byLabel_ under
 * its untranslated label, and refresh() and the lookups use the same label, so the rows have to be
 * added before the first refresh().
 */
#include "ui/local_net_card.h"

#include "session/app_state.h"
#include "ui/controls/mini_button.h"
#include "ui/controls/panel.h"
#include "ui/controls/section_title.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/tone_label.h"
#include "ui/refresh_gate.h"
#include "ui/theme/text_styles.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int labelWidth = 56;
constexpr int titleButtonHeight = 18;
constexpr int rowButtonHeight = 20;
constexpr int rowHeight = 22;

// Rows are found by these source texts; only their captions are translated.
const QString localRow = QString::fromUtf8(QT_TRANSLATE_NOOP("LocalNetCard", "本机 IP"));
const QString otherRow = QString::fromUtf8(QT_TRANSLATE_NOOP("LocalNetCard", "其它网卡"));
const QString gatewayRow = QString::fromUtf8(QT_TRANSLATE_NOOP("LocalNetCard", "网关"));
const QString publicRow = QString::fromUtf8(QT_TRANSLATE_NOOP("LocalNetCard", "公网 IP"));

// `known` picks the tone alone: a placeholder such as "获取中…" goes muted, a real value in the
// normal text colour.
void showValue(ToneLabel *label, const QString &text, bool known)
{
    label->setText(text);
    label->setTone(known ? &Pal::text : &Pal::textMuted);
}

} // namespace

LocalNetCard::LocalNetCard(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), rows_(new Panel(8)),
      refresh_(new MiniButton(Icon::refresh, tr("刷新"), titleButtonHeight)),
      copy_(new MiniButton(Icon::contentCopy, tr("复制"), rowButtonHeight)),
      public_(new MiniButton(Icon::globe, tr("获取"), rowButtonHeight)),
      note_(new ToneLabel({}, &Pal::textMuted, uiFont(10.5)))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionTitle(tr("本机网络"), refresh_, true));
    column->addWidget(rows_);
    rows_->column()->setSpacing(2);

    // note_, copy_ and public_ were made without a parent; adding them to a row's layout gives
    // them one, and with it an owner.
    addRow(localRow, note_, copy_);
    addRow(otherRow);
    addRow(gatewayRow);
    addRow(publicRow, nullptr, public_);

    connect(refresh_, &QAbstractButton::clicked, this, [this] { state_.refreshNetInfo(); });
    connect(copy_, &QAbstractButton::clicked, this, &LocalNetCard::copyLocalAddress);
    connect(public_, &QAbstractButton::clicked, this, [this] { state_.fetchPublicIp(); });

    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

LocalNetCard::Row LocalNetCard::addRow(const QString &label, ToneLabel *note, QWidget *button)
{
    auto *holder = new QWidget;
    holder->setFixedHeight(rowHeight);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // tr() looks a text up by the bytes of its source, so the label goes back to UTF-8. The
    // temporary array lives until the call ends, which keeps constData() valid.
    auto *caption = new ToneLabel(tr(label.toUtf8().constData()), &Pal::textMuted, uiFont(11));
    caption->setFixedWidth(labelWidth);
    row->addWidget(caption);
    auto *value = new ToneLabel({}, &Pal::text, monoSmall().font);
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // One line; a long value is cut at the row's end rather than widening the panel.
    value->setMinimumWidth(1);
    row->addWidget(value);
    if (note)
        row->addWidget(note);
    row->addStretch(1);
    if (button)
        row->addWidget(button);
    rows_->column()->addWidget(holder);
    const Row added{holder, value};
    // A label used twice would replace the earlier entry and leave that row on show but out of
    // reach.
    byLabel_.insert(label, added);
    return added;
}

void LocalNetCard::refresh()
{
    // The first interface is taken as the local one and the rest as the others: A, B, C puts A in
    // the first row and "B  C" in the second.
    const QList<NetIface> &found = state_.netIfaces;
    const bool hasLocal = !found.isEmpty();

    // operator[] would insert null widgets for a missing label, so each label used here must have
    // gone through addRow(). netLoaded tells a finished search that found nothing from one still
    // running.
    if (hasLocal)
        showValue(byLabel_[localRow].value, found.first().address, true);
    else
        showValue(byLabel_[localRow].value, state_.netLoaded ? tr("未获取到") : tr("获取中…"),
             false);
    note_->setText(hasLocal ? found.first().name : QString());
    note_->setVisible(hasLocal);
    copy_->setVisible(hasLocal);

    QStringList others;
    for (qsizetype i = 1; i < found.size(); ++i)
        others << found.at(i).address;
    showValue(byLabel_[otherRow].value, others.join(QStringLiteral("  ")), true);
    byLabel_[otherRow].holder->setVisible(found.size() > 1);

    showValue(byLabel_[gatewayRow].value, state_.gateway.value_or(QStringLiteral("—")), state_.gateway.has_value());

    // A query under way hides an address already held until it ends.
    if (state_.publicIpLoading)
        showValue(byLabel_[publicRow].value, tr("查询中…"), false);
    else
        showValue(byLabel_[publicRow].value, state_.publicIp.value_or(tr("未获取")), state_.publicIp.has_value());
    public_->setLabel(state_.publicIp ? tr("更新") : tr("获取"));
}

void LocalNetCard::copyLocalAddress()
{
    if (state_.netIfaces.isEmpty())
        return;
    const QString address = state_.netIfaces.first().address;
    QApplication::clipboard()->setText(address);
    showSnackBar(this, tr("已复制 ") + address);
}

QString LocalNetCard::valueOf(const QString &row) const
{
    // value() gives a Row of null pointers for an unknown label, without adding it to the hash.
    return byLabel_.value(row).value ? byLabel_.value(row).value->text() : QString();
}

bool LocalNetCard::showsRow(const QString &row) const
{
    const Row found = byLabel_.value(row);
    // isHidden() asks for the row's own flag, so a row can count as shown while the card itself is
    // off screen.
    return found.holder && !found.holder->isHidden();
}

QString LocalNetCard::localNote() const
{
    return note_->isHidden() ? QString() : note_->text();
}
