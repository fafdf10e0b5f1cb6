#include "session/app_state.h"

#include "codec/crc.h"
#include "codec/escapes.h"
#include "codec/hex.h"
#include "model/deadline.h"
#include "codec/text_codec.h"
#include "model/errors.h"
#include "model/futures.h"
#include "transport/base_link.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype minBleChunk = 20;
constexpr qsizetype maxBleChunk = 512;
constexpr qsizetype attHeaderBytes = 3;

// Hex text where it parses, the text's bytes otherwise.
QByteArray hexOrText(const QString &text, TextEncoding encoding)
{
    return Hex::tryParse(text).value_or(TextCodec::encode(text, encoding));
}

} // namespace

void AppState::send(const std::optional<QString> &text)
{
    sendNow(text, false);
}

bool AppState::sendNow(const std::optional<QString> &text, bool silent)
{
    return transmit(text.value_or(settings.send.sendText), silent, settings.send.hexSend).has_value();
}

std::optional<QFuture<void>> AppState::transmit(const QString &t, bool silent, bool hex)
{
    // Hex mode adds no line ending, so blank hex text is nothing to send.
    if (t.trimmed().isEmpty() && (settings.send.lineEnding == LineEnding::none || hex))
        return std::nullopt;
    if (!connected) {
        if (!silent) {
            addErr(tr("未连接，无法发送"));
            notifyListeners();
        }
        return std::nullopt;
    }

    const Settings::Send &out = settings.send;
    QByteArray payload = hex ? hexOrText(t, settings.receive.encoding)
                             : TextCodec::encode(expandEscapes(t), settings.receive.encoding) + suffix(out.lineEnding);
    if (out.txCrc != CrcMode::none) {
        const QByteArray check = Crc::compute(out.txCrc, payload, out.txCrcSwap).bytes;
        if (out.crcPlacement == CrcPlacement::append)
            payload += check;
        else
            payload.insert(std::clamp<qsizetype>(out.crcOffset, 0, payload.size()), check);
    }
    // What the user sends is a request: its reply is timed from the end of the
    // write. The caller gets the future that follows the timing's start, as a
    // future keeps only one continuation.
    return sendBytes(payload).then(this, [this, payload] { onExchangeSent(payload); });
}

QFuture<void> AppState::sendBytes(const QByteArray &bytes, const QString &peer)
{
    // A send the channel refuses outright (no link, no such client) put no
    // byte on the way: it says why and is neither logged as sent nor counted.
    const QFuture<void> written = writeToLink(bytes, peer);
    if (written.isFinished() && written.isCanceled()) {
        notifyListeners();
        return written;
    }
    if (settings.receive.clearOnReceive)
        logs.clear();
    // A reply to one peer names that peer, not the channel's usual target.
    const QString source = peer.isEmpty()                           ? channelSummary()
                           : settings.channel == ChannelKind::udp ? udpRoute(peer)
                                                                  : peer;
    appendLog({clock(), LogDir::tx, settings.app.showSourcePrefix ? std::optional(source) : std::nullopt, bytes,
               std::nullopt});
    txBytes += bytes.size();
    txFrames += 1;
    notifyListeners();
    return written;
}

QFuture<void> AppState::writeToLink(const QByteArray &bytes, const QString &peer)
{
    if (settings.channel == ChannelKind::ble)
        return queueBleWrite(bytes);
    if (!link_) {
        const QString text = tr("通道未打开");
        addErr(text);
        return failedFuture(MessageError(text));
    }
    return (peer.isEmpty() ? link_->write(bytes) : link_->writeTo(peer, bytes))
        .onFailed(this, [this](const std::exception &error) {
            addErr(tr("发送失败：") + QString::fromUtf8(error.what()));
            throw;
        });
}

// BLE sends run one after another, so the chunks of two sends never interleave.
QFuture<void> AppState::queueBleWrite(const QByteArray &bytes)
{
    BleWrite &queued = bleWriteQueue_.emplace_back();
    queued.bytes = bytes;
    queued.done.start();
    QFuture<void> done = queued.done.future();
    if (bleWriteQueue_.size() == 1)
        startBleWrite();
    return done;
}

void AppState::startBleWrite()
{
    if (disposed_ || bleWriteQueue_.empty())
        return;
    BleWrite &job = bleWriteQueue_.front();
    if (!selectedDevice || !txChar) {
        const QString text = tr("BLE 未连接或未锁定发送通道");
        addSys(text);
        finishBleWrite(MessageError(text));
        return;
    }
    job.chunkSize = bleChunkSize();
    // `automatic`: a characteristic that offers acknowledged writes gets them.
    job.withoutResponse = settings.ble.writeMode == BleWriteMode::withoutResponse
                          || (settings.ble.writeMode == BleWriteMode::automatic && !txChar->props.testFlag(BleProp::write));
    job.deviceId = selectedDevice->id;
    job.serviceUuid = serviceUuidOf(*txChar);
    job.charUuid = txChar->uuid;
    if (job.bytes.isEmpty())
        finishBleWrite();
    else
        writeBleChunk(0);
}

void AppState::writeBleChunk(qsizetype offset)
{
    const BleWrite &job = bleWriteQueue_.front();
    const qsizetype next = std::min(offset + job.chunkSize, job.bytes.size());
    const bool last = next == job.bytes.size();
    QFuture<void> written = bleCentral().write(job.deviceId, job.serviceUuid, job.charUuid,
                                               job.bytes.mid(offset, next - offset), job.withoutResponse);
    // A confirmation that never comes must not hold the queue for good.
    if (!job.withoutResponse)
        written = withDeadline(written, this, bleDeadlines.writeMs,
                               bleTimeout(tr("写入确认"), bleDeadlines.writeMs));
    written
        .then(this,
              [this, next, last] {
                  if (disposed_)
                      return;
                  // The gap follows every chunk, the last one included. Even
                  // without a gap the next chunk waits for the event loop, so a
                  // long send never nests calls.
                  QTimer::singleShot(std::max(0, settings.ble.writeGapMs), this, [this, next, last] {
                      if (disposed_)
                          return;
                      if (last)
                          finishBleWrite();
                      else
                          writeBleChunk(next);
                  });
              })
        .onFailed(this, [this](const std::exception &error) {
            if (disposed_)
                return;
            const QString text = QString::fromUtf8(error.what());
            addSys(tr("发送失败：") + text);
            finishBleWrite(TransportError(text));
        });
}

qsizetype AppState::bleChunkSize() const
{
    // The usable payload of one ATT write is MTU - 3, and the device takes no
    // more than the MTU it negotiated, whatever size was picked here.
    double effectiveMtu = settings.ble.mtu;
    if (selectedDevice && bleCentral_) {
        if (const auto negotiated = bleCentral_->negotiatedMtu(selectedDevice->id))
            effectiveMtu = std::fmin(effectiveMtu, *negotiated);
    }
    const double boundedMtu = std::fmin(std::fmax(effectiveMtu, 0.0), double(maxBleChunk + attHeaderBytes));
    return std::clamp<qsizetype>(std::lround(boundedMtu) - attHeaderBytes, minBleChunk, maxBleChunk);
}

void AppState::finishBleWrite(const std::optional<QuorvixError> &failure)
{
    // The send's own future carries the failure to whoever waits for it.
    if (failure)
        bleWriteQueue_.front().done.setException(std::make_exception_ptr(*failure));
    bleWriteQueue_.front().done.finish();
    bleWriteQueue_.pop_front();
    startBleWrite();
}

void AppState::toggleTimedSend()
{
    settings.send.timedSend = !settings.send.timedSend;
    timedSendTimer_.stop();
    if (settings.send.timedSend)
        timedSendTimer_.start(std::clamp(settings.send.intervalMs, minSendIntervalMs, maxSendIntervalMs));
    touch();
}

void AppState::updateTimedInterval(int ms)
{
    settings.send.intervalMs = ms;
    if (settings.send.timedSend) {
        timedSendTimer_.stop();
        timedSendTimer_.start(std::clamp(settings.send.intervalMs, minSendIntervalMs, maxSendIntervalMs));
    }
    touch();
}

void AppState::onTimedSendTick()
{
    if (connected) {
        send();
        return;
    }
    settings.send.timedSend = false;
    timedSendTimer_.stop();
    notifyListeners();
}

void AppState::maybeAutoReply(const QByteArray &bytes, const QString &sender)
{
    if (settings.autoReplies.isEmpty() || !connected)
        return;
    const auto answer = autoReplyMatcher_.answer(settings.autoReplies, bytes, settings.receive.encoding);
    if (!answer)
        return;
    // The answer goes to the peer that sent the frame, not to every peer.
    if (answer->delayMs == 0) {
        sendBytes(answer->bytes, sender);
        return;
    }
    // A delayed answer belongs to the link that took the frame: a close or a
    // reopen meanwhile drops it.
    const int generation = linkGeneration_;
    QTimer::singleShot(answer->delayMs, this, [this, generation, bytes = answer->bytes, sender] {
        if (!disposed_ && connected && generation == linkGeneration_)
            sendBytes(bytes, sender);
    });
}

qint64 AppState::autoReplyHits(int index)
{
    autoReplyMatcher_.follow(settings.autoReplies, settings.receive.encoding);
    return autoReplyMatcher_.hits(index);
}
