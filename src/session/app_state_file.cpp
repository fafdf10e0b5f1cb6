#include "session/app_state.h"

#include "model/futures.h"
#include "transport/base_link.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr qsizetype netChunkBytes = 4096;
// A serial chunk takes about this long on the wire, so each blocking write
// holds the event loop only briefly and stays far inside the write time-out.
constexpr int serialChunkMs = 50;
constexpr qsizetype minSerialChunk = 64;
constexpr int bitsPerSerialByte = 10; // start, eight data bits, stop

QString byteProgress(const FileSender &sender)
{
    return QCoreApplication::translate("AppState", "%1 / %2 字节").arg(sender.handedOn()).arg(sender.totalBytes());
}

} // namespace

qsizetype AppState::fileChunkSize() const
{
    switch (settings.channel) {
    case ChannelKind::ble:
        // The open device's MTU, or the one chosen for the next connection.
        return bleLink() ? bleLink()->chunkSize() : BleLink::chunkSizeFor(settings.ble.mtu, std::nullopt);
    case ChannelKind::serial: {
        const qint64 bytesPerSecond = std::max(1, settings.serial.baud) / bitsPerSerialByte;
        return std::clamp<qsizetype>(bytesPerSecond * serialChunkMs / 1000, minSerialChunk, netChunkBytes);
    }
    case ChannelKind::tcpClient:
    case ChannelKind::tcpServer:
    case ChannelKind::udp:
        break;
    }
    return netChunkBytes;
}

QFuture<void> AppState::writeChunk(const QByteArray &bytes)
{
    if (!link_)
        return failedFuture(MessageError(tr("通道未打开")));
    return link_->write(bytes);
}

void AppState::sendFile(const QString &path)
{
    if (!connected) {
        addErr(tr("未连接，无法发送"));
        notifyListeners();
        return;
    }
    QString error;
    if (!fileSender.start(path, fileChunkSize(), [this](const QByteArray &chunk) { return writeChunk(chunk); },
                          &error))
        addErr(tr("发送失败：") + error);
    notifyListeners();
}

void AppState::cancelFileSend()
{
    fileSender.cancel();
}

void AppState::onFileSendFinished(FileSender::Outcome outcome, const QString &error)
{
    const QString name = fileSender.fileName();
    // One line and one frame per file; the bytes were counted chunk by chunk.
    txFrames += 1;
    switch (outcome) {
    case FileSender::Outcome::sent:
        addSys(tr("已发送文件 %1 · %2 字节").arg(name).arg(fileSender.handedOn()));
        break;
    case FileSender::Outcome::cancelled:
        addSys(tr("已取消发送文件 %1 · 已发送 %2").arg(name, byteProgress(fileSender)));
        break;
    case FileSender::Outcome::failed:
        addErr(tr("发送失败：%1 · 文件 %2 已发送 %3").arg(error, name, byteProgress(fileSender)));
        break;
    }
    notifyListeners();
}
