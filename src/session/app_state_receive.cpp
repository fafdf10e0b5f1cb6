#include "session/app_state.h"

#include "codec/line_ends.h"
#include "codec/text_codec.h"

void AppState::onRxRaw(const QByteArray &bytes, const QString &sender, const ChunkReads &reads)
{
    if (bytes.isEmpty())
        return;
    if (paused) {
        Q_EMIT rxDropped(bytes, sender);
        return;
    }
    rxReads_.arrived(bytes.size(), reads);
    Q_EMIT rxArrived(bytes, sender, clock());
    if (cutsMessages()) {
        if (!rxPending_.isEmpty())
            closePending(false);
        cutRx(bytes, sender);
        return;
    }
    dropCutter();
    // Two peers' bytes never share a frame, nor a character.
    if (!rxPending_.isEmpty() && sender != rxPendingSender_)
        closePending(false);
    rxPendingSender_ = sender;
    rxCharHeld_ = false;
    rxPending_.append(bytes);
    // Frames that close before the idle gap: each line with its ending when
    // rows are lines, and whatever reaches the size limit, cut between two
    // characters so that none is split across rows.
    // A chunk's frames share one source, worked out once: a flood of short
    // lines would otherwise spell out the channel's summary for every line.
    std::optional<QString> source;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = -1;
        if (settings.receive.framing == Framing::lines) {
            const qsizetype row = LineEnds::rowLength(QByteArrayView(rxPending_).sliced(start));
            if (row >= 0 && row <= maxFrameBytes)
                end = start + row;
        }
        if (end < 0 && rxPending_.size() - start >= maxFrameBytes)
            end = start + TextCodec::cutBefore(QByteArrayView(rxPending_).sliced(start), maxFrameBytes, settings.receive.encoding);
        if (end < 0)
            break;
        if (!source)
            source = rxSource(sender);
        closeFrame(rxPending_.sliced(start, end - start), sender, *source);
        start = end;
    }
    rxPending_.remove(0, start);
    if (rxPending_.isEmpty())
        rxFlushTimer_.stop();
    else
        rxFlushTimer_.start(settings.receive.idleGapMs);
}

void AppState::flushRx()
{
    if (cutter_) {
        expireCut();
        return;
    }
    // Rows that show hex are read byte by byte (binary frames with checksums):
    // their frames stay as the gap cut them.
    closePending(!rxCharHeld_ && !settings.receive.hexView && !settings.receive.mixedView);
}

void AppState::closePending(bool holdUnfinished)
{
    rxFlushTimer_.stop();
    if (rxPending_.isEmpty())
        return;
    const qsizetype held = holdUnfinished ? TextCodec::unfinishedTail(rxPending_, settings.receive.encoding) : 0;
    if (held > 0) {
        if (held < rxPending_.size())
            closeFrame(rxPending_.first(rxPending_.size() - held), rxPendingSender_, rxSource(rxPendingSender_));
        rxPending_.remove(0, rxPending_.size() - held);
        rxCharHeld_ = true;
        rxFlushTimer_.start(rxHeldCharMs);
        return;
    }
    rxCharHeld_ = false;
    const QString sender = std::exchange(rxPendingSender_, QString());
    closeFrame(std::exchange(rxPending_, QByteArray()), sender, rxSource(sender));
}

QString AppState::rxSource(const QString &sender) const
{
    return sender.isEmpty() ? channelSummary() : sender;
}

void AppState::closeFrame(const QByteArray &frame, const QString &sender, const QString &source)
{
    LogLine line;
    line.data = frame;
    line.stamp = rxReads_.take(frame.size());
    logRx(std::move(line), source);
    maybeAutoReply(frame, sender);
}

void AppState::addRx(const QByteArray &bytes, const std::optional<QString> &source)
{
    LogLine line;
    line.data = bytes;
    line.stamp = Stamp::now();
    logRx(std::move(line), source);
}

void AppState::logRx(LogLine line, const std::optional<QString> &source)
{
    const QDateTime now = clock();
    if (settings.receive.delayedClear && lastRxAt) {
        const qint64 elapsedMs = lastRxAt->msecsTo(now);
        if (elapsedMs > settings.receive.delayedClearMs)
            logs.clear();
    }
    lastRxAt = now;
    if (settings.receive.clearOnReceive)
        logs.clear();
    const QByteArray bytes = line.data.value_or(QByteArray());
    line.time = now;
    line.dir = LogDir::rx;
    line.source = settings.app.showSourcePrefix ? source : std::nullopt;
    appendLog(std::move(line));
    rxBytes += bytes.size();
    rxFrames += 1;
    Q_EMIT rxFrame(bytes, source.value_or(QString()), now);
    notifyListeners();
}

void AppState::clearLogs()
{
    logs.clear();
    rxBytes = txBytes = rxFrames = txFrames = 0;
    exchangeTiming_.reset();
    Q_EMIT logsCleared();
    notifyListeners();
}

void AppState::togglePause()
{
    paused = !paused;
    // Replies that arrive while paused go unseen: the sends they answer are
    // no longer waited for rather than reported as unanswered.
    if (paused)
        exchangeTiming_.forgetWaiting();
    notifyListeners();
}

void AppState::injectDemoRx()
{
    ++demoSeq_;
    QByteArray frame = QByteArray::fromHex("AA55");
    frame.append(static_cast<char>(demoSeq_ & 0xFF));
    frame.append(static_cast<char>((demoSeq_ >> 8) & 0xFF));
    frame.append(QByteArray::fromHex("00002A0D0A"));
    QString source;
    if (settings.channel == ChannelKind::ble)
        source = selectedDevice ? selectedDevice->name : QStringLiteral("BLE");
    else
        source = channelSummary();
    addRx(frame, source);
}

