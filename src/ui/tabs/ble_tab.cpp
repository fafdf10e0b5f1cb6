#include "ui/tabs/ble_tab.h"

#include "session/app_state.h"
#include "ui/controls/app_button.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/field_row.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/hint.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/controls/panel.h"
#include "ui/controls/section_title.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/adv_dialog.h"
#include "ui/refresh_gate.h"
#include "ui/store_setting.h"
#include "ui/tabs/device_tile.h"
#include "ui/tabs/filter_field.h"
#include "ui/tabs/lock_row.h"
#include "ui/tabs/service_browser.h"
#include "ui/theme/text_styles.h"

#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

constexpr int panelPadding = 10;
constexpr int rowGap = 8;
constexpr int gapBoxWidth = 70;
constexpr int switchRowHeight = 30;
constexpr std::array<int, 3> mtuChoices{23, 247, 517};

const QString servicePreset = QStringLiteral("6E400001");
const QString manufacturerPreset = QStringLiteral("4C 00");

ToneLabel *trailingText(const QString &text = {})
{
    return new ToneLabel(text, &Pal::textMuted, uiFont(11));
}

ChipButton *chip(const QString &label, std::optional<Icon> icon = std::nullopt, bool small = false)
{
    auto *button = new ChipButton(label);
    button->setGlyph(icon);
    button->setSmall(small);
    return button;
}

Panel *panel(int spacing = rowGap)
{
    auto *box = new Panel(panelPadding);
    box->column()->setSpacing(spacing);
    return box;
}

} // namespace

BleTab::BleTab(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), scanCount_(trailingText()),
      scanButton_(new AppButton(AppButton::Look::filled, {}, Icon::bluetoothSearching)),
      connectableChip_(chip(tr("可连接"), Icon::link)),
      nameFilter_(new FilterField(tr("名称前缀"))),
      serviceFilter_(new FilterField(tr("服务 UUID"), tr("如 6E400001"))),
      manufacturerFilter_(new FilterField(tr("厂商数据"), tr("如 4C 00 02 15"))),
      dedupChip_(chip(tr("同一设备去重"))),
      emptyList_(new ToneLabel(tr("点击「扫描设备」开始搜索"), &Pal::textMuted, uiFont(11))),
      connectionTitle_(new SectionTitle(tr("连接"))),
      txLock_(new LockRow(tr("发送通道"), Icon::arrowUpward, &Pal::tx)),
      rxLock_(new LockRow(tr("接收通道"), Icon::arrowDownward, &Pal::ok)),
      serviceCount_(trailingText()),
      noServices_(new Hint(tr("连接设备后显示全部 service / characteristic 及属性。")))
{
    connection_ = connectionPanel();
    // Named for finding them from outside, as tests and accessibility tools do.
    scanCount_->setObjectName(QStringLiteral("scanCount"));
    scanButton_->setObjectName(QStringLiteral("scanButton"));
    serviceCount_->setObjectName(QStringLiteral("serviceCount"));
    connectionName_->setObjectName(QStringLiteral("connectionName"));
    mtuNow_->setObjectName(QStringLiteral("mtuNow"));
    autoReconnect_->setObjectName(QStringLiteral("autoReconnect"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(new SectionTitle(tr("扫描"), scanCount_));
    column->addWidget(scanPanel());
    column->addSpacing(6);
    column->addWidget(new Hint(tr(
        "Android 12+ 需 BLUETOOTH_SCAN / BLUETOOTH_CONNECT 权限；≤11 需定位权限；Windows 需系统蓝牙已开启。")));

    auto *clear = new IconAction(Icon::clearAll, tr("清空列表"));
    clear->setObjectName(QStringLiteral("clearDevices"));
    connect(clear, &QAbstractButton::clicked, this,
            [this] { storeSetting(state_, &state_.bleDevices, QList<BleDevice>{}); });
    column->addWidget(new SectionTitle(tr("设备列表"), clear));
    auto *devices = new Panel(0);
    deviceList_ = devices->column();
    emptyList_->setAlignment(Qt::AlignCenter);
    emptyList_->setContentsMargins(0, 14, 0, 14);
    deviceList_->addWidget(emptyList_);
    column->addWidget(devices);

    column->addWidget(connectionTitle_);
    column->addWidget(connection_);

    column->addWidget(new SectionTitle(tr("通道锁定"), trailingText(QStringLiteral("TX / RX"))));
    column->addWidget(lockPanel());

    column->addWidget(new SectionTitle(tr("服务浏览器"), serviceCount_));
    auto *services = new QWidget;
    serviceList_ = new QVBoxLayout(services);
    serviceList_->setContentsMargins(0, 0, 0, 0);
    serviceList_->setSpacing(6);
    serviceList_->addWidget(noServices_);
    column->addWidget(services);
    column->addSpacing(10);
    column->addWidget(new Hint(tr("BLE 是字节流：一次 notify 不等于一帧，接收端按时间间隔断包显示。")));
    column->addSpacing(4);
    column->addWidget(new Hint(tr("吞吐量约 5~20 KB/s，大文件发送要限速。")));
    column->addStretch(1);

    // A scan announces a change per advertising report: redraw at most once a frame.
    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

QWidget *BleTab::scanPanel()
{
    connect(scanButton_, &QAbstractButton::clicked, this, [this] { state_.scanBle(); });
    connectableChip_->setToolTip(tr("只看可连接设备"));
    connect(connectableChip_, &QAbstractButton::clicked, this,
            [this] { storeSetting(state_, &state_.settings.ble.onlyConnectable, !state_.settings.ble.onlyConnectable); });

    connect(nameFilter_, &FilterField::toggled, this,
            [this](bool on) { storeSetting(state_, &state_.settings.ble.filterName, on); });
    connect(nameFilter_, &FilterField::edited, this,
            [this](const QString &text) { storeSetting(state_, &state_.settings.ble.namePrefix, text); });
    // These two rows are on while they hold text: the switch brings back an
    // example, clearing the text turns the row off.
    const auto textSwitched = [this](FilterField *row, QString *field, const QString &preset) {
        connect(row, &FilterField::toggled, this,
                [this, field, preset](bool on) { storeSetting(state_, field, on ? preset : QString()); });
        connect(row, &FilterField::edited, this,
                [this, field](const QString &text) { storeSetting(state_, field, text); });
    };
    textSwitched(serviceFilter_, &state_.settings.ble.serviceFilter, servicePreset);
    textSwitched(manufacturerFilter_, &state_.settings.ble.manufacturerFilter, manufacturerPreset);
    connect(dedupChip_, &QAbstractButton::clicked, this,
            [this] { storeSetting(state_, &state_.settings.ble.dedup, !state_.settings.ble.dedup); });

    auto *box = panel();
    box->column()->addWidget(fillRow({scanButton_, connectableChip_}, scanButton_, 6));
    box->column()->addWidget(nameFilter_);
    box->column()->addWidget(serviceFilter_);
    box->column()->addWidget(manufacturerFilter_);
    box->column()->addWidget(spreadRow({dedupChip_}));
    return box;
}

QWidget *BleTab::connectionPanel()
{
    connectionDot_ = new StatusDot(&Pal::ok, 6, true);
    connectionName_ = new ToneLabel({}, &Pal::text, uiFont(12));
    connectionName_->setElided(true);
    auto *disconnect = new AppButton(AppButton::Look::text, tr("断开"), Icon::linkOff);
    connect(disconnect, &QAbstractButton::clicked, this, [this] { state_.disconnectBle(); });

    QList<QWidget *> mtuRow;
    for (const int size : mtuChoices) {
        ChipButton *choice = chip(QString::number(size), std::nullopt, true);
        connect(choice, &QAbstractButton::clicked, this,
                [this, size] { storeSetting(state_, &state_.settings.ble.mtu, double(size)); });
        mtuChips_ << choice;
        mtuRow << choice;
    }
    mtuNow_ = trailingText();
    mtuRow << mtuNow_;

    writeMode_ = new MiniDropdown;
    for (const BleWriteMode mode : {BleWriteMode::automatic, BleWriteMode::withResponse, BleWriteMode::withoutResponse})
        writeMode_->addItem(label(mode), static_cast<int>(mode));
    connect(writeMode_, &MiniDropdown::changed, this, [this](const QVariant &value) {
        if (value.isValid())
            storeSetting(state_, &state_.settings.ble.writeMode, static_cast<BleWriteMode>(value.toInt()));
    });

    writeGap_ = new NumBox(state_.settings.ble.writeGapMs, 0, 500);
    writeGap_->setFixedWidth(gapBoxWidth);
    connect(writeGap_, &NumBox::changed, this, [this](int ms) { storeSetting(state_, &state_.settings.ble.writeGapMs, ms); });

    autoReconnect_ = new MiniSwitch;
    connect(autoReconnect_, &MiniSwitch::changed, this,
            [this](bool on) { storeSetting(state_, &state_.settings.ble.autoReconnect, on); });
    QWidget *reconnectRow =
        spreadRow({new ToneLabel(tr("断线自动重连"), &Pal::textDim, uiFont(11.5))}, {autoReconnect_});
    reconnectRow->setFixedHeight(switchRowHeight);

    auto *box = panel();
    box->column()->addWidget(fillRow({connectionDot_, connectionName_, disconnect}, connectionName_, 8));
    // In the narrowest panel the current MTU moves under the chips, and the
    // gap's note onto a second line.
    auto *mtuField = new QWidget;
    auto *mtuFlow = new FlowLayout(mtuField, 4);
    for (QWidget *item : std::as_const(mtuRow))
        mtuFlow->addWidget(item);
    ToneLabel *gapNote = trailingText(tr("无响应写需留间隔"));
    gapNote->setWordWrap(true);
    box->column()->addWidget(new FieldRow(QStringLiteral("MTU"), mtuField));
    box->column()->addWidget(new FieldRow(tr("写入方式"), writeMode_));
    box->column()->addWidget(new FieldRow(
        tr("包间隔"), fillRow({writeGap_, trailingText(QStringLiteral("ms")), gapNote}, gapNote, 6)));
    box->column()->addWidget(reconnectRow);
    return box;
}

QWidget *BleTab::lockPanel()
{
    connect(txLock_, &LockRow::unlockRequested, this, [this] { state_.lockTx(std::nullopt); });
    connect(rxLock_, &LockRow::unlockRequested, this, [this] { state_.lockRx(std::nullopt); });
    auto *box = panel(6);
    box->column()->addWidget(txLock_);
    box->column()->addWidget(rxLock_);
    auto *note = new ToneLabel(tr("从下方服务浏览器里挑选特征：可写特征锁定为发送通道，可通知特征锁定为接收通道。"),
                               &Pal::textMuted, uiFont(11));
    note->setWordWrap(true);
    box->column()->addWidget(note);
    return box;
}

bool BleTab::showsConnection() const
{
    return !connection_->isHidden();
}

void BleTab::refresh()
{
    scanCount_->setText(state_.bleScanning ? tr("扫描中…")
                                           : QString::number(state_.bleDevices.size()) + tr(" 个设备"));
    scanButton_->setText(state_.bleScanning ? tr("停止扫描") : tr("扫描设备"));
    scanButton_->setGlyph(state_.bleScanning ? Icon::stop : Icon::bluetoothSearching);
    connectableChip_->setSelected(state_.settings.ble.onlyConnectable);
    nameFilter_->setState(state_.settings.ble.filterName, state_.settings.ble.namePrefix);
    serviceFilter_->setState(!state_.settings.ble.serviceFilter.isEmpty(), state_.settings.ble.serviceFilter);
    manufacturerFilter_->setState(!state_.settings.ble.manufacturerFilter.isEmpty(), state_.settings.ble.manufacturerFilter);
    dedupChip_->setSelected(state_.settings.ble.dedup);
    refreshDevices();
    refreshConnection();
    txLock_->setCharacteristic(state_.txChar);
    rxLock_->setCharacteristic(state_.rxChar);
    refreshServices();
}

void BleTab::refreshDevices()
{
    const QList<BleDevice> &devices = state_.bleDevices;
    while (deviceTiles_.size() > devices.size())
        delete deviceTiles_.takeLast();
    while (deviceTiles_.size() < devices.size()) {
        auto *tile = new DeviceTile;
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { showAdvDialog(this, tile->device()); });
        connect(tile, &DeviceTile::connectRequested, this,
                [this](const BleDevice &device) { state_.connectBleDevice(device); });
        deviceList_->addWidget(tile);
        deviceTiles_ << tile;
    }
    const QString selectedId = state_.selectedDevice ? state_.selectedDevice->id : QString();
    for (qsizetype i = 0; i < devices.size(); ++i)
        deviceTiles_.at(i)->setDevice(devices.at(i), state_.selectedDevice && devices.at(i).id == selectedId,
                                      state_.connected);
    emptyList_->setVisible(devices.isEmpty());
}

void BleTab::refreshConnection()
{
    const bool chosen = state_.selectedDevice.has_value();
    connectionTitle_->setVisible(chosen);
    connection_->setVisible(chosen);
    if (!chosen)
        return;
    // The link's state: connecting or retrying, connected, or failed with
    // the reason in the status.
    const bool waiting = state_.bleConnecting || state_.reconnecting();
    connectionDot_->setTone(state_.connected ? &Pal::ok : waiting ? &Pal::warn : &Pal::error);
    connectionName_->setText(state_.bleConnecting ? tr("连接中…")
                             : state_.connected   ? state_.selectedDevice->name
                                                  : state_.selectedDevice->name + QStringLiteral(" · ") + state_.status);
    const long mtu = std::lround(state_.settings.ble.mtu);
    for (qsizetype i = 0; i < mtuChips_.size(); ++i)
        mtuChips_.at(i)->setSelected(mtu == mtuChoices.at(static_cast<std::size_t>(i)));
    mtuNow_->setText(tr("当前 ") + QString::number(mtu));
    writeMode_->setValue(static_cast<int>(state_.settings.ble.writeMode));
    writeGap_->setValue(state_.settings.ble.writeGapMs);
    autoReconnect_->setChecked(state_.settings.ble.autoReconnect);
}

void BleTab::refreshServices()
{
    const QList<BleService> &services = state_.bleServices;
    serviceCount_->setText(QString::number(services.size()) + tr(" 个服务"));
    const bool same = std::equal(serviceTiles_.cbegin(), serviceTiles_.cend(), services.cbegin(), services.cend(),
                                 [](const ServiceBrowserTile *tile, const BleService &s) { return tile->service() == s; });
    if (!same) {
        qDeleteAll(serviceTiles_);
        serviceTiles_.clear();
        for (const BleService &service : services) {
            auto *tile = new ServiceBrowserTile(service, serviceTiles_.isEmpty());
            connect(tile, &ServiceBrowserTile::lockTxRequested, this,
                    [this](const BleChar &characteristic) { state_.lockTx(characteristic); });
            connect(tile, &ServiceBrowserTile::lockRxRequested, this,
                    [this](const BleChar &characteristic) { state_.lockRx(characteristic); });
            serviceList_->addWidget(tile);
            serviceTiles_ << tile;
        }
    }
    noServices_->setVisible(services.isEmpty());
    for (ServiceBrowserTile *tile : std::as_const(serviceTiles_))
        tile->setChannels(state_.txChar, state_.rxChar);
}
