#include "session/app_state.h"

#include "model/futures.h"
#include "transport/serial_link.h"
#include "transport/serial_port_io.h"
#include "transport/tcp_client_link.h"

#include <QFileInfo>

void AppState::startReconnect(BaseLink *lost)
{
    if (disposed_)
        return;
    if (const auto *serialLink = qobject_cast<SerialLink *>(lost)) {
        lostPort_ = serialLink->portName();
        lostPortStableName_ = openedPortStableName_;
        // A link made outside /dev (socat's, a test's) is noticed where it lives.
        portWatcher_.watchFolder(QFileInfo(lostPort_).absolutePath());
    } else if (!(settings.network.tcpReconnect && qobject_cast<TcpClientLink *>(lost))) {
        return;
    }
    status = tr("等待重新连接…");
    reconnect_.start();
}

void AppState::stopReconnect()
{
    reconnect_.stop();
    reopening_ = false;
}

QString AppState::reappearedPort() const
{
    if (!lostPortStableName_.isEmpty()) {
        const QString device = QFileInfo(lostPortStableName_).canonicalFilePath();
        if (!device.isEmpty() && isDevicePath(device))
            return QFileInfo(lostPort_).canonicalFilePath() == device ? lostPort_ : device;
    }
    return isDevicePath(lostPort_) ? lostPort_ : QString();
}

void AppState::tryReconnect()
{
    if (disposed_ || !reconnect_.active() || connected || openingGeneration_ == linkGeneration_)
        return;
    BaseLink *fresh = nullptr;
    if (settings.channel == ChannelKind::serial) {
        const QString device = reappearedPort();
        if (device.isEmpty()) {
            reconnect_.tryLater();
            return;
        }
        // The same device under another node: the port list follows it.
        if (device != lostPort_) {
            settings.serialChoice.selectedPort = device;
            settings.serial.port = device;
            lostPort_ = device;
        }
        fresh = new SerialLink(device, settings.serial);
    } else {
        fresh = new TcpClientLink(settings.network.host, settings.network.port, settings.network.timeoutMs);
    }
    // Everything the lost link received reached the session before it
    // reported the loss; it can go.
    if (BaseLink *old = std::exchange(link_, nullptr)) {
        unbindLink();
        whenFinished(old->close(), old, [old](QFuture<void>) { old->deleteLater(); });
    }
    openingGeneration_ = ++linkGeneration_;
    reopening_ = true;
    startOpen(fresh);
}

void AppState::onReopenFailed(BaseLink *failed)
{
    openingGeneration_ = -1;
    reopening_ = false;
    unbindLink();
    failed->deleteLater();
    reconnect_.tryLater();
}
