/*
 * Cuts the received byte stream into frames for the definition and Modbus framings, logs them, and
 * times the replies to what was sent. cutRx feeds each chunk to the current cutter, logPieces
 * makes a row of each piece that comes out, and readFrame adds verdict, meaning and reply time to
 * whole frames. A cutter may hold bytes back: armCutter sets rxFlushTimer_ by its deadline, and
 * expireCut logs what has come due. Held bytes belong to rxPendingSender_, so they are flushed
 * under that name before the sender or the rules change.
 */
#include "session/app_state.h"

#include "codec/frame_fields.h"
#include "codec/frame_parser.h"
#include "codec/modbus.h"
#include "codec/modbus_cutters.h"

#include <chrono>

namespace {

LogLine::Cut cutOf(CutPiece::Kind kind)
{
    switch (kind) {
    case CutPiece::Kind::frame: return LogLine::Cut::frame;
    case CutPiece::Kind::skipped: return LogLine::Cut::skipped;
    case CutPiece::Kind::unfinished: return LogLine::Cut::unfinished;
    case CutPiece::Kind::oversized: return LogLine::Cut::oversized;
    }
    return LogLine::Cut::skipped;
}

std::optional<bool> verdictOf(ChecksumVerdict verdict)
{
    // No checksum gives no verdict at all, which keeps such a row apart from one whose checksum is
    // bad.
    if (verdict == ChecksumVerdict::none)
        return std::nullopt;
    return verdict == ChecksumVerdict::good;
}

} // namespace

bool AppState::cutsMessages() const
{
    const Framing framing = settings.receive.framing;
    return framing == Framing::definition || framing == Framing::modbusRtu || framing == Framing::modbusTcp;
}

bool AppState::timesExchanges() const
{
    // Reply times are taken in readFrame, which runs only for cut frames.
    return cutsMessages();
}

AppState::CutterSetup AppState::cutterSetup() const
{
    const Settings::Receive &receive = settings.receive;
    CutterSetup setup{receive.framing, receive.idleGapMs, {}, {}};
    if (receive.framing == Framing::definition)
        setup.definition = receive.frameDefinition;
    // Silence and definition are filled only for the framing that uses them, so a new baud rate
    // does not rebuild a Modbus TCP cutter.
    if (receive.framing == Framing::modbusRtu)
        setup.silence = ModbusRtuCutter::silenceFor(settings.serial);
    return setup;
}

FrameCutter &AppState::cutter()
{
    const CutterSetup setup = cutterSetup();
    // An unchanged setup keeps the cutter and the bytes it holds. The returned reference lasts
    // only until the next rebuild or dropCutter.
    if (cutter_ && setup == cutterSetup_)
        return *cutter_;
    // Bytes held under the old rules still make their rows.
    if (cutter_)
        logPieces(cutter_->flush(), rxPendingSender_);
    const std::chrono::milliseconds gap(setup.gapMs);
    switch (setup.framing) {
    case Framing::modbusRtu: cutter_ = std::make_unique<ModbusRtuCutter>(setup.silence, gap); break;
    case Framing::modbusTcp: cutter_ = std::make_unique<ModbusTcpCutter>(gap); break;
    default: cutter_ = std::make_unique<FrameParser>(setup.definition, gap); break;
    }
    cutterSetup_ = setup;
    return *cutter_;
}

void AppState::cutRx(const QByteArray &bytes, const QString &sender)
{
    // Two peers' bytes never share a frame.
    if (cutter_ && sender != rxPendingSender_)
        logPieces(cutter_->flush(), rxPendingSender_);
    rxPendingSender_ = sender;
    FrameCutter &active = cutter();
    logPieces(active.push(bytes, exchangeTiming_.clock()), sender);
    armCutter();
}

void AppState::expireCut()
{
    // dropCutter leaves rxFlushTimer_ alone, so this may be called when the cutter is already
    // gone.
    if (!cutter_)
        return;
    logPieces(cutter_->expire(exchangeTiming_.clock()), rxPendingSender_);
    armCutter();
}

void AppState::dropCutter()
{
    if (!cutter_)
        return;
    const std::vector<CutPiece> held = cutter_->flush();
    // The cutter goes before its pieces are logged, so an auto reply set off by them cannot meet
    // the old one.
    cutter_.reset();
    logPieces(held, rxPendingSender_);
}

void AppState::armCutter()
{
    const std::optional<RxTime> due = cutter_ ? cutter_->deadline() : std::nullopt;
    if (!due) {
        rxFlushTimer_.stop();
        return;
    }
    // Rounds up to whole milliseconds, since waking early would find nothing due: 1500 µs waits 2
    // ms. A deadline already past waits 0.
    const qint64 waitUs = (*due - exchangeTiming_.clock()).count();
    rxFlushTimer_.start(int(std::max<qint64>(0, (waitUs + 999) / 1000)));
}

void AppState::logPieces(const std::vector<CutPiece> &pieces, const QString &sender)
{
    if (pieces.empty())
        return;
    // One source for the pieces of one chunk, as for frames cut by the gap.
    const QString source = rxSource(sender);
    for (const CutPiece &piece : pieces) {
        LogLine line;
        line.data = piece.bytes;
        // Every piece takes its byte count in stream order, frame or not, to keep the stamps in
        // step with the bytes.
        line.stamp = rxReads_.take(piece.bytes.size());
        line.cut = cutOf(piece.kind);
        const bool frame = piece.kind == CutPiece::Kind::frame;
        if (frame)
            readFrame(piece, line);
        logRx(std::move(line), source);
        // Bytes that made no frame are nothing a rule answers.
        if (frame)
            maybeAutoReply(piece.bytes, sender);
    }
}

void AppState::readFrame(const CutPiece &piece, LogLine &line)
{
    const Settings::Receive &receive = settings.receive;
    if (receive.framing == Framing::definition) {
        line.checksumOk = verdictOf(piece.checksum);
        const QList<FrameFields::Value> values = FrameFields::decodeAll(receive.frameDefinition.fields, piece.bytes);
        line.meaning = FrameFields::text(values);
        line.replyMs = exchangeTiming_.received(piece.firstAt);
        QList<PlotLine::Value> points;
        for (const FrameFields::Value &value : values) {
            if (value.value && !value.name.isEmpty())
                points.append({value.name, *value.value, value.unit});
        }
        // Only named fields with a value become points; a frame without any emits nothing.
        if (!points.isEmpty())
            Q_EMIT rxValues(points, clock());
        return;
    }
    // A frame that follows a waiting request is read as its response; any
    // other as a request (the session may be the one asked).
    const Modbus::Role role = exchangeTiming_.waiting() > 0 ? Modbus::Role::response : Modbus::Role::request;
    const Modbus::Message message = receive.framing == Framing::modbusRtu ? Modbus::decodeRtu(piece.bytes, role)
                                                                          : Modbus::decodeTcp(piece.bytes, role);
    // The verdict goes in the row's tag, where a bad one shows in red.
    Modbus::Message described = message;
    described.checksum = ChecksumVerdict::none;
    // The decoder's verdict comes first; the cutter's stands in when the decoder has none.
    line.checksumOk = verdictOf(message.checksum != ChecksumVerdict::none ? message.checksum : piece.checksum);
    line.meaning = described.text();
    // Recorded after the role is chosen, because the role depends on the requests still waiting.
    line.replyMs = exchangeTiming_.received(piece.firstAt, message);
}

void AppState::onExchangeSent(const QByteArray &bytes)
{
    if (!timesExchanges() || paused)
        return;
    // Read at each send, so a changed time-out applies from the next request.
    exchangeTiming_.setTimeoutMs(settings.receive.replyTimeoutMs);
    switch (settings.receive.framing) {
    case Framing::modbusRtu: exchangeTiming_.sent(Modbus::decodeRtu(bytes, Modbus::Role::request)); break;
    case Framing::modbusTcp: exchangeTiming_.sent(Modbus::decodeTcp(bytes, Modbus::Role::request)); break;
    // Only the definition framing gets here, and its requests are timed without being decoded.
    default: exchangeTiming_.sent(); break;
    }
}

void AppState::onExchangeTimedOut(int timeoutMs)
{
    addErr(tr("无应答：%1 ms 内未收到回复").arg(timeoutMs));
    notifyListeners();
}
