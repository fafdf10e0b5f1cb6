#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <optional>
#include <vector>

// When bytes arrived, on the caller's steady clock.
using RxTime = std::chrono::microseconds;

enum class ChecksumVerdict { none, good, bad };

// One row cut from the received stream.
struct CutPiece {
    enum class Kind {
        frame,
        // Bytes that did not start a frame, up to the next frame.
        skipped,
        // The start of a frame whose rest did not come within the gap.
        unfinished,
        // Bytes that would have made a frame longer than any frame may be.
        oversized,
    };
    Kind kind = Kind::frame;
    QByteArray bytes;
    // When the first and the last of the bytes arrived.
    RxTime firstAt{};
    RxTime lastAt{};
    ChecksumVerdict checksum = ChecksumVerdict::none;

    friend bool operator==(const CutPiece &, const CutPiece &) = default;
};

// Cuts a received byte stream into frames by the rules of one protocol. Every
// byte pushed comes out in exactly one piece, in the order it came; what is
// held back stays below a bound whatever arrives.
class FrameCutter {
public:
    virtual ~FrameCutter() = default;

    // The pieces that `bytes`, arrived at `at`, complete.
    virtual std::vector<CutPiece> push(QByteArrayView bytes, RxTime at) = 0;
    // The pieces whose wait for more bytes has ended by `now`: once the
    // deadline has passed, whatever is held leaves as it would on a flush.
    std::vector<CutPiece> expire(RxTime now)
    {
        const std::optional<RxTime> due = deadline();
        if (!due || now < *due)
            return {};
        return flush();
    }
    // When expire() will have something to give, while bytes are held.
    virtual std::optional<RxTime> deadline() const = 0;
    // Everything held, as the pieces it makes now that no more bytes follow
    // (the channel closed, the sender changed).
    virtual std::vector<CutPiece> flush() = 0;
};
