#include "session/app_state.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/serial_link.h"
#include "transport/serial_port_io.h"
#include "transport/tcp_client_link.h"
#include "transport/tcp_server_link.h"
#include "transport/udp_link.h"

#include <QDir>

#include <algorithm>

namespace {
constexpr int minHeartbeatMs = 1000;
constexpr int maxHeartbeatMs = 600000;
constexpr int statsPeriodMs = 1000;

bool succeeded(QFuture<void> finished)
{
    try {
        finished.waitForFinished();
        return !finished.isCanceled();
    } catch (...) {
        return false;
    }
}
} // namespace

void AppState::setChannel(ChannelKind kind)
{
    if (kind == settings.channel)
        return;
    switchChannel(kind);
    touch();
}

void AppState::switchChannel(ChannelKind kind)
{
    stopReconnect();
    // The close finishes after the switch and so sees the new channel.
    closeLink(true);
    settings.channel = kind;
    connected = false;
    openFailed = false;
    status = tr("未连接");
    stopTimers();
}

ToggleResult AppState::toggleConnection()
{
    // While the session waits for a lost link to come back, a press ends the wait.
    if (connected || reconnecting()) {
        stopReconnect();
        closeLink();
        return ToggleResult::closing;
    }
    // A BLE device that failed or dropped is connected again with one press.
    if (settings.channel == ChannelKind::ble) {
        openLink();
        return ToggleResult::opening;
    }
    if (link_) {
        // The link dropped or broke while open: one press lets it go and opens
        // the channel again, unless the channel changed meanwhile.
        const ChannelKind lostOn = settings.channel;
        whenFinished(closeLink(true), this, [this, lostOn](QFuture<void>) {
            if (settings.channel == lostOn && !link_)
                openLink();
        });
        return ToggleResult::opening;
    }
    openLink();
    return ToggleResult::opening;
}

QFuture<void> AppState::openLink()
{
    if (settings.channel == ChannelKind::ble) {
        if (selectedDevice)
            return connectBleDevice(*selectedDevice);
        addSys(tr("请先扫描并选择 BLE 设备"));
        notifyListeners();
        return readyFuture();
    }
    // An open of this channel already under way finishes first; a second one
    // would build a second link and leak the first.
    if (openingGeneration_ == linkGeneration_)
        return readyFuture();

    const int generation = ++linkGeneration_;
    openingGeneration_ = generation;
    linkLost = false;
    openFailed = false;
    status = tr("打开中…");
    notifyListeners();

    BaseLink *fresh = nullptr;
    try {
        fresh = buildLink();
    } catch (...) {
        onOpenFailed(nullptr, errorText(std::current_exception()));
        return readyFuture();
    }
    return startOpen(fresh);
}

QFuture<void> AppState::startOpen(BaseLink *fresh)
{
    const int generation = linkGeneration_;
    fresh->setParent(this);
    bindLink(fresh);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    whenFinished(fresh->open(), this, [this, fresh, generation, done](QFuture<void> opened) {
        finishOpen(fresh, generation, opened);
        done->finish();
    });
    return done->future();
}

void AppState::finishOpen(BaseLink *fresh, int generation, QFuture<void> opened)
{
    // The channel was switched, closed or the session disposed meanwhile: the
    // late link goes quietly and leaves the current state alone.
    if (disposed_ || generation != linkGeneration_) {
        if (opened.isCanceled())
            fresh->deleteLater();
        else
            whenFinished(fresh->close(), fresh, [fresh](QFuture<void>) { fresh->deleteLater(); });
        return;
    }
    // A reopen that fails waits quietly for the next try.
    if (reopening_ && !succeeded(opened)) {
        onReopenFailed(fresh);
        return;
    }
    try {
        opened.waitForFinished();
    } catch (const PortOpenError &refused) {
        onOpenFailed(fresh, QString::fromUtf8(refused.what()), refused.hint());
        return;
    } catch (...) {
        onOpenFailed(fresh, errorText(std::current_exception()));
        return;
    }
    onOpenSucceeded(fresh);
}

void AppState::onOpenSucceeded(BaseLink *opened)
{
    openingGeneration_ = -1;
    link_ = opened;
    connected = true;
    status = tr("已打开");
    startStats();
    if (settings.channel == ChannelKind::tcpClient && settings.network.heartbeat) {
        heartbeatTimer_.stop();
        heartbeatTimer_.start(std::clamp(settings.network.heartbeatMs, minHeartbeatMs, maxHeartbeatMs));
    }
    linkLost = false;
    const bool reopened = std::exchange(reopening_, false);
    stopReconnect();
    if (const auto *serialLink = qobject_cast<SerialLink *>(opened))
        openedPortStableName_ = PortWatcher::stableNameOf(serialLink->portName());
    // Each open of a channel gets a log file of its own; a reopen carries on
    // with the one it had.
    if (reopened) {
        addSys((settings.channel == ChannelKind::tcpClient ? tr("已重新连接 ") : tr("已重新打开 ")) + opened->label());
    } else {
        logFile.close();
        addSys(tr("已打开 ") + opened->label());
    }
    notifyListeners();
}

void AppState::onOpenFailed(BaseLink *failed, const QString &reason, const QString &hint)
{
    openingGeneration_ = -1;
    connected = false;
    status = tr("打开失败");
    openFailed = true;
    addErr(tr("打开失败：") + reason);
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
    const Settings::Network &net = settings.network;
    switch (settings.channel) {
    case ChannelKind::serial: {
        if (const auto info = selectedPortInfo())
            return buildSerialLink(*info);
        // A path no scan lists is still tried, so that the refusal says what it leads to.
        if (QDir::isAbsolutePath(settings.serialChoice.selectedPort))
            return new SerialLink(settings.serialChoice.selectedPort, settings.serial);
        throw StateError(tr("未选择端口"));
    }
    case ChannelKind::ble:
        throw StateError(tr("BLE 请使用连接设备"));
    case ChannelKind::tcpClient:
        return new TcpClientLink(net.host, net.port, net.timeoutMs);
    case ChannelKind::tcpServer:
        // The target is read at each write, so choosing a client applies at once.
        return new TcpServerLink(net.serverBind, net.serverPort, net.serverAutoAccept,
                                 [this] { return settings.network.serverTarget; });
    case ChannelKind::udp: {
        bool isNumber = false;
        const int localPort = net.udpLocalPort.toInt(&isNumber);
        std::optional<UdpMulticast> multicast;
        if (net.udpMulticast)
            multicast = UdpMulticast{net.udpGroup, {}};
        return new UdpLink(isNumber ? localPort : 0, net.udpHost, net.udpPort, net.udpBroadcast, multicast);
    }
    }
    throw StateError(label(settings.channel) + tr(" 通道在此版本中不可用"));
}

void AppState::bindLink(BaseLink *newLink)
{
    unbindLink();
    dataSubscription_ = connect(newLink, &BaseLink::dataReceived, this,
                                [this](const QByteArray &chunk, const QString &sender, const ChunkReads &reads) {
                                    onRxRaw(chunk, sender, reads);
                                });
    stateSubscription_ = connect(newLink, &BaseLink::stateChanged, this,
                                [this, newLink](LinkState state) { onLinkState(newLink, state); });
    noticeSubscription_ = connect(newLink, &BaseLink::noticed, this, [this](const QString &text) {
        addSys(text);
        notifyListeners();
    });
    if (auto *server = qobject_cast<TcpServerLink *>(newLink)) {
        clientsSubscription_ = connect(server, &TcpServerLink::clientsChanged, this, &AppState::notifyListeners);
        clientLeftSubscription_ = connect(server, &TcpServerLink::clientLeft, this, &AppState::keepDeparted);
    }
}

void AppState::unbindLink()
{
    disconnect(dataSubscription_);
    disconnect(stateSubscription_);
    disconnect(noticeSubscription_);
    disconnect(clientsSubscription_);
    disconnect(clientLeftSubscription_);
    for (QMetaObject::Connection *ble : {&bleDropSubscription_, &bleRetrySubscription_, &bleReconnectSubscription_,
                                         &bleRefusalSubscription_})
        disconnect(*ble);
}

void AppState::onLinkState(BaseLink *source, LinkState state)
{
    if (!connected)
        return;
    if (state == LinkState::failed) {
        connected = false;
        linkLost = true;
        status = tr("连接异常");
        addErr(source->label() + tr(" 连接异常"));
        startReconnect(source);
        notifyListeners();
    } else if (state == LinkState::closed) {
        connected = false;
        linkLost = true;
        status = tr("连接已断开");
        addSys(source->label() + tr(" 已断开"));
        startReconnect(source);
        notifyListeners();
    }
}

QFuture<void> AppState::closeLink(bool quiet)
{
    // The BLE device is let go at once rather than after the link, so that
    // none of its state changes can land on a channel opened meanwhile.
    const QFuture<void> bleReleased =
        settings.channel == ChannelKind::ble || selectedDevice ? disconnectBleQuiet() : readyFuture();
    // An open still under way, or a close before this one, now ends quietly.
    const int generation = ++linkGeneration_;
    heartbeatTimer_.stop();
    timedSendTimer_.stop();
    settings.send.timedSend = false;
    stopQuickLoops();
    fileSender.cancel();

    BaseLink *old = std::exchange(link_, nullptr);
    // The server's clients leave with it; their rows stay like any departed one's.
    if (auto *server = qobject_cast<TcpServerLink *>(old)) {
        for (const ClientInfo &client : server->clients())
            keepDeparted(client);
    }
    unbindLink();
    // Whatever the close reports, the session carries on.
    QFuture<void> linkClosed = readyFuture();
    if (old) {
        linkClosed = old->close();
        whenFinished(linkClosed, old, [old](QFuture<void>) { old->deleteLater(); });
    }
    QList<QFuture<void>> steps{linkClosed, bleReleased};

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    whenFinished(QtFuture::whenAll(steps.begin(), steps.end()), this, [this, generation, quiet, done](auto) {
        // A slow close that a newer open or close overtook leaves their state alone.
        if (generation == linkGeneration_) {
            statsTimer_.stop();
            finishClose(quiet);
        }
        done->finish();
    });
    return done->future();
}

void AppState::finishClose(bool quiet)
{
    connected = false;
    linkLost = false;
    // A failed open stays on show until the user acts on the channel again.
    if (!quiet)
        openFailed = false;
    if (!openFailed)
        status = tr("未连接");
    if (!quiet)
        addSys(tr("已关闭 ") + label(settings.channel));
    logFile.close();
    notifyListeners();
}

std::optional<SerialPortInfo> AppState::selectedPortInfo() const
{
    for (const SerialPortInfo &info : ports) {
        if (info.name == settings.serialChoice.selectedPort)
            return info;
    }
    return std::nullopt;
}

QString AppState::channelSummary() const
{
    const Settings::Network &net = settings.network;
    switch (settings.channel) {
    case ChannelKind::serial: {
        const auto info = selectedPortInfo();
        if (!info)
            return tr("未选择端口");
        return info->name + QStringLiteral(" · ") + settings.serial.summary();
    }
    case ChannelKind::ble:
        return selectedDevice ? selectedDevice->name : tr("未连接 BLE 设备");
    case ChannelKind::tcpClient:
        return net.host + u':' + QString::number(net.port);
    case ChannelKind::tcpServer:
        return net.serverBind + u':' + QString::number(net.serverPort) + QStringLiteral(" · ")
               + tr("%n 个客户端", nullptr, static_cast<int>(clients().size()));
    case ChannelKind::udp:
        return udpRoute(net.udpHost + u':' + QString::number(net.udpPort));
    }
    return {};
}

QString AppState::udpRoute(const QString &peer) const
{
    // The port the system chose once the socket is bound, not the setting's 0.
    const auto *udp = qobject_cast<const UdpLink *>(link_);
    const QString local = udp && udp->boundPort() ? QString::number(udp->boundPort()) : settings.network.udpLocalPort;
    return tr("本地 :") + local + QStringLiteral(" → ") + peer;
}

void AppState::startStats()
{
    statRxMark_ = rxBytes;
    statTxMark_ = txBytes;
    statsTimer_.stop();
    statsTimer_.start(statsPeriodMs);
}
