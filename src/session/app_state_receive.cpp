#include "session/app_state.h"

#include "codec/text_codec.h"

void AppState::onRxRaw(const QByteArray &bytes, const QString &sender)
{
    if (paused || bytes.isEmpty())
        return;
    // Two peers' bytes never share a frame.
    if (!rxPending.isEmpty() && sender != rxPendingSender)
        flushRx();
    rxPendingSender = sender;
    const qsizetype unscanned = rxPending.size();
    rxPending.append(bytes);
    // Frames that close before the idle gap: each line with its line feed when
    // rows are lines, and whatever reaches the size limit, cut between two
    // characters so that none is split across rows.
    qsizetype start = 0;
    for (;;) {
        qsizetype end = -1;
        if (settings.receive.lineRows) {
            const qsizetype lineFeed = rxPending.indexOf('\n', std::max(start, unscanned));
            if (lineFeed >= 0 && lineFeed - start < maxFrameBytes)
                end = lineFeed + 1;
        }
        if (end < 0 && rxPending.size() - start >= maxFrameBytes)
            end = start + TextCodec::cutBefore(QByteArrayView(rxPending).sliced(start), maxFrameBytes, settings.receive.encoding);
        if (end < 0)
            break;
        closeFrame(rxPending.sliced(start, end - start), sender);
        start = end;
    }
    rxPending.remove(0, start);
    if (rxPending.isEmpty())
        rxFlushTimer.stop();
    else
        rxFlushTimer.start(rxIdleGapMs);
}

void AppState::flushRx()
{
    rxFlushTimer.stop();
    if (rxPending.isEmpty())
        return;
    closeFrame(std::exchange(rxPending, QByteArray()), std::exchange(rxPendingSender, QString()));
}

void AppState::closeFrame(const QByteArray &frame, const QString &sender)
{
    addRx(frame, sender.isEmpty() ? channelSummary() : sender);
    maybeAutoReply(frame, sender);
}

void AppState::addRx(const QByteArray &bytes, const std::optional<QString> &source)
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
    appendLog({now, LogDir::rx, settings.app.showSourcePrefix ? source : std::nullopt, bytes, std::nullopt});
    rxBytes += bytes.size();
    rxFrames += 1;
    Q_EMIT rxFrame(bytes, source.value_or(QString()), now);
    notifyListeners();
}

void AppState::clearLogs()
{
    logs.clear();
    rxBytes = txBytes = rxFrames = txFrames = 0;
    Q_EMIT logsCleared();
    notifyListeners();
}

void AppState::togglePause()
{
    paused = !paused;
    notifyListeners();
}

void AppState::injectDemoRx()
{
    ++demoSeq;
    QByteArray frame = QByteArray::fromHex("AA55");
    frame.append(static_cast<char>(demoSeq & 0xFF));
    frame.append(static_cast<char>((demoSeq >> 8) & 0xFF));
    frame.append(QByteArray::fromHex("00002A0D0A"));
    QString source;
    if (settings.channel == ChannelKind::ble)
        source = selectedDevice ? selectedDevice->name : QStringLiteral("BLE");
    else
        source = channelSummary();
    addRx(frame, source);
}
