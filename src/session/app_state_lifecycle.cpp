#include "session/app_state.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/serial_port_io.h"
#include "transport/tcp_client_link.h"
#include "transport/tcp_server_link.h"
#include "transport/udp_link.h"

#include <algorithm>

namespace {
constexpr int minHeartbeatMs = 1000;
constexpr int maxHeartbeatMs = 600000;
constexpr int statsPeriodMs = 1000;
} // namespace

void AppState::setChannel(ChannelKind kind)
{
    if (kind == channel)
        return;
    switchChannel(kind);
    touch();
}

void AppState::switchChannel(ChannelKind kind)
{
    // The close finishes after the switch and so sees the new channel.
    closeLink(true);
    channel = kind;
    connected = false;
    status = tr("未连接");
    stopTimers();
}

ToggleResult AppState::toggleConnection()
{
    if (connected || link) {
        closeLink();
        return ToggleResult::closing;
    }
    // An open already under way finishes first; a second one would build a
    // second link and leak the first.
    if (!opening_)
        openLink();
    return ToggleResult::opening;
}

QFuture<void> AppState::openLink()
{
    if (channel == ChannelKind::ble) {
        if (selectedDevice)
            return connectBleDevice(*selectedDevice);
        addSys(tr("请先扫描并选择 BLE 设备"));
        notifyListeners();
        return readyFuture();
    }
    if (opening_)
        return readyFuture();

    opening_ = true;
    status = tr("打开中…");
    notifyListeners();

    BaseLink *fresh = nullptr;
    try {
        fresh = buildLink();
    } catch (...) {
        onOpenFailed(nullptr, errorText(std::current_exception()));
        return readyFuture();
    }
    fresh->setParent(this);
    bindLink(fresh);
    return fresh->open()
        .then(this, [this, fresh] { onOpenSucceeded(fresh); })
        .onFailed(this, [this, fresh](const std::exception &error) {
            const auto *refused = dynamic_cast<const PortOpenError *>(&error);
            onOpenFailed(fresh, QString::fromUtf8(error.what()), refused ? refused->hint() : QString());
        });
}

void AppState::onOpenSucceeded(BaseLink *opened)
{
    opening_ = false;
    link = opened;
    connected = true;
    status = tr("已打开");
    startStats();
    if (channel == ChannelKind::tcpClient && heartbeat) {
        heartbeatTimer.stop();
        heartbeatTimer.start(std::clamp(heartbeatMs, minHeartbeatMs, maxHeartbeatMs));
    }
    // Each open of a channel gets a log file of its own.
    logFile.close();
    addSys(tr("已打开 ") + opened->label());
    notifyListeners();
}

void AppState::onOpenFailed(BaseLink *failed, const QString &reason, const QString &hint)
{
    opening_ = false;
    connected = false;
    status = tr("打开失败");
    addSys(tr("打开失败：") + reason);
    if (!hint.isEmpty())
        addSys(hint);
    // The failed link was never stored in `link`: the quiet close below only
    // drops our subscriptions to it.
    if (failed) {
        unbindLink();
        failed->deleteLater();
    }
    closeLink(true);
    notifyListeners();
}

BaseLink *AppState::buildLink()
{
    switch (channel) {
    case ChannelKind::serial: {
        const auto info = selectedPortInfo();
        if (!info)
            throw StateError(tr("未选择端口"));
        return buildSerialLink(*info);
    }
    case ChannelKind::ble:
        throw StateError(tr("BLE 请使用连接设备"));
    case ChannelKind::tcpClient:
        return new TcpClientLink(host, port, timeoutMs);
    case ChannelKind::tcpServer:
        // The target is read at each write, so choosing a client applies at once.
        return new TcpServerLink(serverBind, serverPort, serverAutoAccept, [this] { return serverTarget; });
    case ChannelKind::udp: {
        bool isNumber = false;
        const int localPort = udpLocalPort.toInt(&isNumber);
        std::optional<UdpMulticast> multicast;
        if (udpMulticast)
            multicast = UdpMulticast{udpGroup, {}};
        return new UdpLink(isNumber ? localPort : 0, udpHost, udpPort, udpBroadcast, multicast);
    }
    }
    throw StateError(label(channel) + tr(" 通道在此版本中不可用"));
}

void AppState::bindLink(BaseLink *newLink)
{
    unbindLink();
    dataSubscription = connect(newLink, &BaseLink::dataReceived, this,
                               [this](const QByteArray &chunk, const QString &sender) { onRxRaw(chunk, sender); });
    stateSubscription = connect(newLink, &BaseLink::stateChanged, this,
                                [this, newLink](LinkState state) { onLinkState(newLink, state); });
}

void AppState::unbindLink()
{
    disconnect(dataSubscription);
    disconnect(stateSubscription);
}

void AppState::onLinkState(BaseLink *source, LinkState state)
{
    if (!connected)
        return;
    if (state == LinkState::failed) {
        connected = false;
        status = tr("连接异常");
        addSys(source->label() + tr(" 连接异常"));
        notifyListeners();
    } else if (state == LinkState::closed) {
        connected = false;
        status = tr("连接已断开");
        addSys(source->label() + tr(" 已断开"));
        notifyListeners();
    }
}

QFuture<void> AppState::closeLink(bool quiet)
{
    heartbeatTimer.stop();
    timedSendTimer.stop();
    timedSend = false;
    stopQuickLoops();
    fileSender.cancel();

    BaseLink *old = std::exchange(link, nullptr);
    unbindLink();
    // Whatever the close reports, the session carries on.
    QFuture<void> closed = old ? old->close().then(this, [old](QFuture<void>) { old->deleteLater(); }) : readyFuture();
    return closed
        .then(this,
              [this](QFuture<void>) {
                  statsTimer.stop();
                  return channel == ChannelKind::ble || selectedDevice ? disconnectBleQuiet() : readyFuture();
              })
        .unwrap()
        .then(this, [this, quiet] { finishClose(quiet); });
}

void AppState::finishClose(bool quiet)
{
    connected = false;
    status = tr("未连接");
    if (!quiet)
        addSys(tr("已关闭 ") + label(channel));
    logFile.close();
    notifyListeners();
}

std::optional<SerialPortInfo> AppState::selectedPortInfo() const
{
    for (const SerialPortInfo &info : ports) {
        if (info.name == selectedPort)
            return info;
    }
    return std::nullopt;
}

QString AppState::channelSummary() const
{
    switch (channel) {
    case ChannelKind::serial: {
        const auto info = selectedPortInfo();
        if (!info)
            return tr("未选择端口");
        return info->name + QStringLiteral(" · ") + serial.summary();
    }
    case ChannelKind::ble:
        return selectedDevice ? selectedDevice->name : tr("未连接 BLE 设备");
    case ChannelKind::tcpClient:
        return host + u':' + QString::number(port);
    case ChannelKind::tcpServer:
        return serverBind + u':' + QString::number(serverPort) + QStringLiteral(" · ")
               + QString::number(clients().size()) + tr(" 个客户端");
    case ChannelKind::udp:
        return tr("本地 :") + udpLocalPort + QStringLiteral(" → ") + udpHost + u':'
               + QString::number(udpPort);
    }
    return {};
}

void AppState::startStats()
{
    statRxMark = rxBytes;
    statTxMark = txBytes;
    statsTimer.stop();
    statsTimer.start(statsPeriodMs);
}
