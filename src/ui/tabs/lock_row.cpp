#include "ui/tabs/lock_row.h"

#include "ui/controls/caption_column.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/painting.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double fillAlpha = 0.10;
constexpr double outlineAlpha = 0.45;
constexpr int rowHeight = 42;

} // namespace

LockRow::LockRow(const QString &label, Icon icon, PalRole tone, QWidget *parent)
    : QWidget(parent), tone_(tone), icon_(new IconLabel(icon, 14, &Pal::textMuted, QSize(16, 16))),
      name_(new ToneLabel({}, &Pal::textMuted, uiFont(12))),
      uuid_(new ToneLabel({}, &Pal::textMuted, monoSmall().sized(10.5).font)),
      unlock_(new IconAction(Icon::close, tr("取消锁定")))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 4, 5);
    row->setSpacing(6);
    row->addWidget(icon_);
    auto *caption = new ToneLabel(label, &Pal::textDim, uiFont(11.5));
    CaptionColumn::enlist(caption, labelWidth);
    row->addWidget(caption);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    name_->setElided(true);
    uuid_->setElided(true);
    texts->addWidget(name_);
    texts->addWidget(uuid_);
    row->addLayout(texts, 1);
    unlock_->setIconSize(QSize(13, 13));
    row->addWidget(unlock_);
    connect(unlock_, &QAbstractButton::clicked, this, &LockRow::unlockRequested);
    // As high locked as not, so that locking does not move what lies below.
    setMinimumHeight(rowHeight);
    setCharacteristic(std::nullopt);
}

void LockRow::setCharacteristic(const std::optional<BleChar> &characteristic)
{
    locked_ = characteristic.has_value();
    icon_->setTone(locked_ ? tone_ : &Pal::textMuted);
    name_->setText(locked_ ? characteristic->name : tr("未锁定"));
    name_->setTone(locked_ ? &Pal::text : &Pal::textMuted);
    uuid_->setText(locked_ ? characteristic->shortUuid() : QString());
    uuid_->setVisible(locked_);
    unlock_->setVisible(locked_);
    update();
}

void LockRow::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    const QColor tone = pal.*tone_;
    if (locked_)
        paintBox(painter, rect(), withAlpha(tone, fillAlpha), withAlpha(tone, outlineAlpha), 3);
    else
        paintBox(painter, rect(), pal.input, pal.divider, 3);
}
