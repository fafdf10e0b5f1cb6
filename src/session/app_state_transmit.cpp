#include "session/app_state.h"

#include "codec/crc.h"
#include "codec/escapes.h"
#include "codec/hex.h"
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
    const QString t = text.value_or(sendText);
    if (t.trimmed().isEmpty() && lineEnding == LineEnding::none)
        return false;
    if (!connected) {
        if (!silent)
            addSys(QStringLiteral("未连接，无法发送"));
        return false;
    }

    QByteArray payload = hexSend ? hexOrText(t, encoding)
                                 : TextCodec::encode(expandEscapes(t), encoding) + suffix(lineEnding);
    if (txCrc != CrcMode::none) {
        const QByteArray check = Crc::compute(txCrc, payload, txCrcSwap).bytes;
        if (crcPlacement == CrcPlacement::append)
            payload += check;
        else
            payload.insert(std::clamp<qsizetype>(crcOffset, 0, payload.size()), check);
    }
    sendBytes(payload);
    touch();
    return true;
}

void AppState::sendBytes(const QByteArray &bytes)
{
    if (clearOnReceive)
        logs.clear();
    appendLog({clock(), LogDir::tx, showSourcePrefix ? std::optional(channelSummary()) : std::nullopt, bytes,
               std::nullopt});
    txBytes += bytes.size();
    txFrames += 1;
    notifyListeners();
    writeToLink(bytes);
}

QFuture<void> AppState::writeToLink(const QByteArray &bytes)
{
    if (channel == ChannelKind::ble)
        return queueBleWrite(bytes);
    if (!link) {
        addSys(QStringLiteral("通道未打开"));
        return readyFuture();
    }
    return link->write(bytes).onFailed(this, [this](const std::exception &error) {
        addSys(QStringLiteral("发送失败：") + QString::fromUtf8(error.what()));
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
    if (disposed || bleWriteQueue_.empty())
        return;
    BleWrite &job = bleWriteQueue_.front();
    if (!selectedDevice || !txChar) {
        const QString text = QStringLiteral("BLE 未连接或未锁定发送通道");
        addSys(text);
        finishBleWrite(MessageError(text));
        return;
    }
    job.chunkSize = bleChunkSize();
    // `automatic`: a characteristic that offers acknowledged writes gets them.
    job.withoutResponse = writeMode == BleWriteMode::withoutResponse
                          || (writeMode == BleWriteMode::automatic && !txChar->props.testFlag(BleProp::write));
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
    bleCentral()
        .write(job.deviceId, job.serviceUuid, job.charUuid, job.bytes.mid(offset, next - offset), job.withoutResponse)
        .then(this,
              [this, next, last] {
                  // The gap follows every chunk, the last one included. Even
                  // without a gap the next chunk waits for the event loop, so a
                  // long send never nests calls.
                  QTimer::singleShot(std::max(0, writeGapMs), this, [this, next, last] {
                      if (last)
                          finishBleWrite();
                      else
                          writeBleChunk(next);
                  });
              })
        .onFailed(this, [this](const std::exception &error) {
            const QString text = QString::fromUtf8(error.what());
            addSys(QStringLiteral("发送失败：") + text);
            finishBleWrite(TransportError(text));
        });
}

qsizetype AppState::bleChunkSize() const
{
    // The usable payload of one ATT write is MTU - 3.
    const double boundedMtu = std::fmin(std::fmax(mtu, 0.0), double(maxBleChunk + attHeaderBytes));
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
    timedSend = !timedSend;
    timedSendTimer.stop();
    if (timedSend)
        timedSendTimer.start(std::clamp(intervalMs, minSendIntervalMs, maxSendIntervalMs));
    touch();
}

void AppState::updateTimedInterval(int ms)
{
    intervalMs = ms;
    if (timedSend) {
        timedSendTimer.stop();
        timedSendTimer.start(std::clamp(intervalMs, minSendIntervalMs, maxSendIntervalMs));
    }
    touch();
}

void AppState::onTimedSendTick()
{
    if (connected) {
        send();
        return;
    }
    timedSend = false;
    timedSendTimer.stop();
    notifyListeners();
}

void AppState::maybeAutoReply(const QByteArray &bytes)
{
    if (autoReplies.isEmpty() || !connected)
        return;
    const QString received = TextCodec::decode(bytes, encoding);
    for (const AutoReplyRule &rule : std::as_const(autoReplies)) {
        if (!rule.enabled)
            continue;
        bool matches = false;
        if (rule.hexMatch) {
            const QByteArray pattern = hexOrText(rule.match, encoding);
            matches = rule.exact ? bytes == pattern : bytes.contains(pattern);
        } else {
            matches = rule.exact ? received == rule.match : received.contains(rule.match);
        }
        if (matches) {
            sendBytes(rule.hexReply ? hexOrText(rule.reply, encoding) : TextCodec::encode(rule.reply, encoding));
            return;
        }
    }
}
