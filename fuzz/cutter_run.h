// Feeding a cutter the way a channel does, and what every cutter owes
// whatever it is fed.
#pragma once

#include "codec/frame_cutter.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

#include "require.h"

// Reads the fuzzer's bytes front to back; past the end every read gives 0.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size)
        : bytes_(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size))
    {
    }
    quint8 next() { return at_ < bytes_.size() ? static_cast<quint8>(bytes_[at_++]) : 0; }
    QByteArrayView take(qsizetype count)
    {
        const qsizetype size = std::min(count, bytes_.size() - at_);
        const QByteArrayView taken = bytes_.sliced(at_, size);
        at_ += size;
        return taken;
    }
    QByteArrayView rest() { return take(bytes_.size() - at_); }

private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
};

// Feeds `stream` in chunks of 1 to 32 bytes with 0 to 35 ms between them, as
// `plan` says, letting the cutter's deadline pass when it comes. Checks that
// every byte leaves exactly once and in order, in pieces that are not empty,
// that no more than `bound` bytes are ever held, and that nothing expires
// before its deadline.
inline std::vector<CutPiece> runCutter(FrameCutter &cutter, QByteArrayView stream, QByteArrayView plan, qsizetype bound)
{
    std::vector<CutPiece> pieces;
    QByteArray out;
    const auto collect = [&](std::vector<CutPiece> more) {
        for (CutPiece &piece : more) {
            require(!piece.bytes.isEmpty());
            require(piece.firstAt <= piece.lastAt);
            out += piece.bytes;
            pieces.push_back(std::move(piece));
        }
    };
    RxTime now{0};
    qsizetype step = 0;
    for (qsizetype at = 0; at < stream.size();) {
        const quint8 control = plan.isEmpty() ? 0 : static_cast<quint8>(plan[step++ % plan.size()]);
        const qsizetype size = std::min<qsizetype>(1 + control % 32, stream.size() - at);
        now += RxTime(control / 32 * 5000);
        const std::optional<RxTime> due = cutter.deadline();
        if (due && *due <= now)
            collect(cutter.expire(now));
        else
            require(cutter.expire(now).empty());
        collect(cutter.push(stream.sliced(at, size), now));
        at += size;
        require(at - out.size() <= bound);
    }
    collect(cutter.flush());
    require(!cutter.deadline());
    require(out == stream);
    return pieces;
}
