#include "ui/dialogs/adv_dialog.h"

#include "ui/controls/app_button.h"
#include "ui/controls/key_val.h"
#include "ui/controls/section_title.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/surface.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/ad_table.h"
#include "ui/dialogs/adv_report.h"
#include "ui/theme/text_styles.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int rowGap = 4;
constexpr int sectionGap = 8;

} // namespace

AdvDialog::AdvDialog(const BleDevice &device, QWidget *parent)
    : AppDialog(parent, QSize(maxWidth, maxHeight), {}), device_(device)
{
    QVBoxLayout *column = this->column();
    column->addWidget(inset(header(Icon::bluetoothSearching, tr("广播数据 · ") + device_.name),
                             QMargins(16, 10, 8, 8)));
    column->addWidget(horizontalDivider());
    column->addWidget(scrollingBody(body()), 1);
    column->addWidget(horizontalDivider());
    column->addWidget(footer());
}

QWidget *AdvDialog::body()
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(16, 12, 16, 12);
    rows->setSpacing(rowGap);
    const auto keyVal = [rows](const QString &key, const QString &value) {
        auto *row = new KeyVal(key, value);
        row->setKeyWidth(keyWidth);
        rows->addWidget(row);
    };
    const auto packetHeader = [&](const QString &title, const QString &advType, const QString &flags) {
        rows->addSpacing(sectionGap);
        rows->addWidget(new SectionTitle(title, nullptr, true));
        keyVal(QStringLiteral("Advertisement Type"), advType);
        keyVal(QStringLiteral("Flags"), flags);
    };

    keyVal(tr("地址"), device_.id);
    keyVal(tr("广播名称"), AdvReport::broadcastName(device_));
    keyVal(QStringLiteral("RSSI"), QString::number(device_.rssi) + QStringLiteral(" dBm"));
    keyVal(tr("可连接"), device_.connectable ? tr("是") : tr("否"));

    if (device_.advData.isEmpty() && device_.scanRspData.isEmpty()) {
        rows->addSpacing(sectionGap);
        auto *warning = new ToneLabel(tr("当前平台没有返回原始广播字节，只有解析后的字段："), &Pal::warn,
                                      uiFont(11.5));
        warning->setWordWrap(true);
        rows->addWidget(warning);
        rows->addWidget(new AdTable(AdvReport::fallbackRows(device_)));
    } else {
        packetHeader(tr("广播包"), AdvReport::advTypeName(device_.advType),
                     AdvReport::advFlagsText(device_.advData));
        rows->addWidget(new AdTable(AdvReport::rowsOf(device_.advData)));
        const QList<AdvReport::AdRow> response = AdvReport::rowsOf(device_.scanRspData);
        if (!response.isEmpty()) {
            packetHeader(tr("扫描响应"), QStringLiteral("ScanResponse"), QStringLiteral("N/A"));
            rows->addWidget(new AdTable(response));
        }
    }
    rows->addStretch(1);
    return content;
}

QWidget *AdvDialog::footer()
{
    auto *copy = new AppButton(AppButton::Look::outlined, tr("复制"), Icon::contentCopy);
    connect(copy, &QAbstractButton::clicked, this, &AdvDialog::copyText);
    auto *close = new AppButton(AppButton::Look::filled, tr("关闭"), Icon::check);
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
    return inset(spreadRow({}, {copy, close}, 8), QMargins(16, 10, 16, 10));
}

void AdvDialog::copyText()
{
    QApplication::clipboard()->setText(AdvReport::asText(device_));
    showSnackBar(this, tr("广播数据已复制"));
}

void showAdvDialog(QWidget *parent, const BleDevice &device)
{
    (new AdvDialog(device, parent))->present();
}
