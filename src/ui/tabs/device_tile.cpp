#include "ui/tabs/device_tile.h"

#include "ui/controls/app_button.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/tone_label.h"
#include "ui/controls/tone_tag.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double selectedAlpha = 0.08;
constexpr int connectHeight = 22;

QHBoxLayout *line(QVBoxLayout *column, int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    column->addLayout(row);
    return row;
}

} // namespace

DeviceTile::DeviceTile(QWidget *parent)
    : InkButton(parent), icon_(new IconLabel(Icon::bluetooth, 15, &Pal::textMuted, QSize(16, 18))),
      name_(new ToneLabel({}, &Pal::text, uiFont(12.5))), rssi_(new ToneLabel({}, &Pal::ok, monoSmall().font)),
      id_(new ToneLabel({}, &Pal::textMuted, monoSmall().sized(10.5).font)),
      connected_(new ToneLabel(tr("已连接"), &Pal::accent, uiFont(11))),
      connect_(new AppButton(AppButton::Look::outlined, tr("连接"))), tags_(new QWidget),
      tagFlow_(new FlowLayout(tags_, 4))
{
    setCursor(Qt::PointingHandCursor);
    // A button keeps its size hint's width; a tile follows the list's width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *column = new QVBoxLayout(this);
    // The divider along the bottom edge stays clear of the content.
    column->setContentsMargins(10, 7, 10, 8);
    column->setSpacing(3);

    QHBoxLayout *first = line(column, 6);
    first->addWidget(icon_);
    name_->setElided(true);
    first->addWidget(name_, 1);
    auto *data = new IconLabel(Icon::dataObject, 13, &Pal::textMuted, QSize(16, 16));
    data->setToolTip(tr("查看广播数据"));
    first->addWidget(data);
    // Fixed to the widest reading, so that a new reading repaints the tile
    // without laying the whole list out again (a scan changes it many times a second).
    rssi_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rssi_->setFixedSize(rssi_->fontMetrics().horizontalAdvance(QStringLiteral("-127 dBm")) + 1,
                        rssi_->sizeHint().height());
    first->addWidget(rssi_);

    QHBoxLayout *second = line(column, 6);
    id_->setElided(true);
    second->addWidget(id_, 1);
    second->addWidget(connected_);
    connect_->setFixedHeight(connectHeight);
    connect_->setFont(uiFont(11));
    connect_->setStyleSheet(QStringLiteral("min-height: %1px; padding: 0 8px;").arg(connectHeight));
    second->addWidget(connect_);
    connect(connect_, &QAbstractButton::clicked, this, [this] { Q_EMIT connectRequested(device_); });

    column->addWidget(tags_);
}

PalRole DeviceTile::rssiTone(int rssi)
{
    if (rssi >= -60)
        return &Pal::ok;
    return rssi >= -75 ? &Pal::warn : &Pal::error;
}

void DeviceTile::setDevice(const BleDevice &device, bool selected, bool connected)
{
    if (shown_ && device == device_ && selected == selected_ && connected == connectedTo_)
        return;
    const bool sameServices = shown_ && device.services == device_.services;
    shown_ = true;
    device_ = device;
    selected_ = selected;
    connectedTo_ = connected;

    icon_->setIcon(device.connectable ? Icon::bluetooth : Icon::bluetoothDisabled);
    icon_->setTone(selected ? &Pal::accent : &Pal::textMuted);
    name_->setText(device.name);
    name_->setTone(selected ? &Pal::accent : &Pal::text);
    rssi_->setText(QString::number(device.rssi) + QStringLiteral(" dBm"));
    rssi_->setTone(rssiTone(device.rssi));
    id_->setText(device.id);
    connected_->setVisible(selected && connected);
    connect_->setVisible(!(selected && connected));

    if (!sameServices) {
        while (QLayoutItem *item = tagFlow_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString &service : device.services)
            tagFlow_->addWidget(new ToneTag(service, &Pal::textDim));
        tags_->setVisible(!device.services.isEmpty());
    }
    update();
}

void DeviceTile::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    if (selected_)
        painter.fillRect(rect(), withAlpha(pal.accent, selectedAlpha));
    paintInk(painter, rect(), 0);
    painter.fillRect(0, height() - 1, width(), 1, pal.divider);
}
