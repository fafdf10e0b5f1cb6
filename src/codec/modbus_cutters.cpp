#include "codec/modbus_cutters.h"

#include "codec/modbus.h"

#include <algorithm>

namespace {

// What the held bytes from one position on are.
enum class Start {
    whole,
    // A known function's message, still short of its length.
    shortOfLength,
    // A function with no known layout: only silence ends it.
    untilSilence,
    // Not the start of a message: every layout it could have is there and
    // its CRC does not match.
    none,
};

struct RtuStart {
    Start start = Start::none;
    qsizetype length = 0;
};

RtuStart rtuStartAt(QByteArrayView held)
{
    if (held.size() < 2)
        return {Start::shortOfLength};
    // Unit, PDU, CRC: a PDU of n bytes makes a frame of n + 3.
    const QByteArrayView pdu = held.sliced(1);
    bool waits = false;
    for (const Modbus::Role role : {Modbus::Role::request, Modbus::Role::response}) {
        const Modbus::PduLength length = Modbus::pduLength(pdu, role);
        switch (length.kind) {
        case Modbus::PduLength::Kind::unknown: return {Start::untilSilence};
        case Modbus::PduLength::Kind::needMore: waits = true; break;
        case Modbus::PduLength::Kind::known: {
            const qsizetype frame = length.bytes + 3;
            if (frame > ModbusRtuCutter::maxFrameBytes)
                break;
            if (held.size() < frame)
                waits = true;
            else if (Modbus::rtuCrcMatches(held.first(frame)))
                return {Start::whole, frame};
            break;
        }
        }
    }
    return {waits ? Start::shortOfLength : Start::none};
}

// Where, from `from` on, a whole message starts; the end when none does.
qsizetype nextWholeRtu(QByteArrayView held, qsizetype from)
{
    for (qsizetype at = from; at + 4 <= held.size(); ++at) {
        if (rtuStartAt(held.sliced(at)).start == Start::whole)
            return at;
    }
    return held.size();
}

// A Modbus TCP message from the held bytes on: its length, 0 while its header
// is short, -1 when they cannot start one.
qsizetype tcpLengthAt(QByteArrayView held)
{
    // Protocol 0, then a length that holds the unit and at least a function
    // code, and at most the longest PDU.
    if ((held.size() > 2 && held[2] != 0) || (held.size() > 3 && held[3] != 0))
        return -1;
    if (held.size() < 6)
        return 0;
    const int length = (static_cast<quint8>(held[4]) << 8) | static_cast<quint8>(held[5]);
    if (length < 2 || length > 254)
        return -1;
    return 6 + length;
}

qsizetype nextWholeTcp(QByteArrayView held, qsizetype from)
{
    for (qsizetype at = from; at < held.size(); ++at) {
        const qsizetype length = tcpLengthAt(held.sliced(at));
        if (length > 0 && at + length <= held.size())
            return at;
    }
    return held.size();
}

} // namespace

ModbusRtuCutter::ModbusRtuCutter(std::chrono::microseconds silence, std::chrono::milliseconds gap)
    : silence_(silence), gap_(gap)
{
}

std::chrono::microseconds ModbusRtuCutter::silenceFor(const SerialParams &serial)
{
    // Above 19200 baud the line protocol fixes the silence, as a UART's
    // timing there is too fine for a computer to keep.
    if (serial.baud > 19200 || serial.baud <= 0)
        return std::chrono::microseconds(1750);
    const bool parity = serial.parity != QStringLiteral("none");
    const int stopBits = serial.stopBits == 1 ? 1 : 2;
    const int bitsPerCharacter = 1 + serial.dataBits + (parity ? 1 : 0) + stopBits;
    return std::chrono::microseconds(3'500'000LL * bitsPerCharacter / serial.baud);
}

std::vector<CutPiece> ModbusRtuCutter::push(QByteArrayView bytes, RxTime at)
{
    std::vector<CutPiece> out;
    buffer_.append(bytes, at);
    scan(out);
    return out;
}

void ModbusRtuCutter::scan(std::vector<CutPiece> &out)
{
    while (buffer_.size() > 0) {
        const QByteArrayView held = buffer_.bytes();
        const RtuStart start = rtuStartAt(held);
        if (start.start == Start::whole) {
            buffer_.take(start.length, CutPiece::Kind::frame, ChecksumVerdict::good, out);
            continue;
        }
        // A whole message behind bytes that are none shows where the
        // stream picks up again.
        if (const qsizetype next = nextWholeRtu(held, 1); next < held.size()) {
            buffer_.skip(next, maxFrameBytes, out);
            continue;
        }
        if (held.size() < maxFrameBytes)
            return;
        buffer_.skip(1, maxFrameBytes, out);
    }
}

std::optional<RxTime> ModbusRtuCutter::deadline() const
{
    if (buffer_.isEmpty())
        return std::nullopt;
    const bool shortOfLength = buffer_.size() > 0 && rtuStartAt(buffer_.bytes()).start == Start::shortOfLength;
    return buffer_.lastArrival() + (shortOfLength ? std::max(silence_, gap_) : silence_);
}

// After the silence the held bytes are one frame, whatever they hold.
std::vector<CutPiece> ModbusRtuCutter::flush()
{
    std::vector<CutPiece> out;
    const QByteArrayView held = buffer_.bytes();
    if (!held.isEmpty()) {
        const bool good = held.size() >= 4 && Modbus::rtuCrcMatches(held);
        buffer_.take(held.size(), CutPiece::Kind::frame, good ? ChecksumVerdict::good : ChecksumVerdict::bad, out);
    }
    buffer_.endSkipRun(out);
    return out;
}

ModbusTcpCutter::ModbusTcpCutter(std::chrono::milliseconds gap) : gap_(gap) {}

std::vector<CutPiece> ModbusTcpCutter::push(QByteArrayView bytes, RxTime at)
{
    std::vector<CutPiece> out;
    buffer_.append(bytes, at);
    scan(out);
    return out;
}

void ModbusTcpCutter::scan(std::vector<CutPiece> &out)
{
    while (buffer_.size() > 0) {
        const qsizetype length = tcpLengthAt(buffer_.bytes());
        if (length < 0)
            buffer_.skip(1, maxSkippedRun, out);
        else if (length > 0 && length <= buffer_.size())
            buffer_.take(length, CutPiece::Kind::frame, ChecksumVerdict::none, out);
        else
            return;
    }
}

std::optional<RxTime> ModbusTcpCutter::deadline() const
{
    if (buffer_.isEmpty())
        return std::nullopt;
    return buffer_.lastArrival() + gap_;
}

// A message whose rest did not come is unfinished; whole messages behind its
// start still come out as messages.
std::vector<CutPiece> ModbusTcpCutter::flush()
{
    std::vector<CutPiece> out;
    while (buffer_.size() > 0) {
        buffer_.take(nextWholeTcp(buffer_.bytes(), 1), CutPiece::Kind::unfinished, ChecksumVerdict::none, out);
        scan(out);
    }
    buffer_.endSkipRun(out);
    return out;
}
