#include "session/app_state.h"

#include "codec/crc.h"
#include "codec/escapes.h"
#include "codec/hex.h"
#include "codec/text_codec.h"
#include "model/errors.h"
#include "model/futures.h"
#include "transport/base_link.h"

#include <algorithm>

namespace {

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
    logSent(bytes, peer);
    return written;
}

QFuture<void> AppState::forwardBytes(const QByteArray &bytes)
{
    const QFuture<void> written = writeChunk(bytes);
    if (!(written.isFinished() && written.isCanceled()))
        logSent(bytes, {}, maxFrameBytes); // rows no longer than received ones
    return written;
}

void AppState::logSent(const QByteArray &bytes, const QString &peer, qsizetype rowLimit)
{
    if (settings.receive.clearOnReceive)
        logs.clear();
    // A reply to one peer names that peer, not the channel's usual target.
    // Worked out once, and only when shown: floods of forwarded bytes come here.
    std::optional<QString> source;
    if (settings.app.showSourcePrefix)
        source = peer.isEmpty()                           ? channelSummary()
                 : settings.channel == ChannelKind::udp ? udpRoute(peer)
                                                        : peer;
    const QDateTime now = clock();
    qsizetype start = 0;
    while (bytes.size() - start > rowLimit) {
        const qsizetype row = TextCodec::cutBefore(QByteArrayView(bytes).sliced(start), rowLimit,
                                                   settings.receive.encoding);
        appendLog({now, LogDir::tx, source, bytes.sliced(start, row), std::nullopt});
        start += row;
        txFrames += 1;
    }
    appendLog({now, LogDir::tx, source, start == 0 ? bytes : bytes.sliced(start), std::nullopt});
    txFrames += 1;
    txBytes += bytes.size();
    notifyListeners();
}

QFuture<void> AppState::writeToLink(const QByteArray &bytes, const QString &peer)
{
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
