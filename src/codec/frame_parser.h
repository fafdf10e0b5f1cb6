#pragma once

#include "codec/cut_buffer.h"
#include "codec/frame_cutter.h"
#include "model/frame_definition.h"

#include <chrono>

// Cuts frames as a FrameDefinition describes them. A frame starts at the
// header; bytes before it are skipped. When the definition has a checksum,
// a candidate whose checksum does not match is not a frame: the search goes
// on from its second byte, so garbage that happens to hold the header cannot
// swallow the real frame behind it.
class FrameParser final : public FrameCutter {
public:
    // `definition` must validate; `gap` is how long a started frame waits for
    // its next bytes.
    FrameParser(FrameDefinition definition, std::chrono::milliseconds gap);

    std::vector<CutPiece> push(QByteArrayView bytes, RxTime at) override;
    std::optional<RxTime> deadline() const override;
    std::vector<CutPiece> flush() override;

private:
    // What the held bytes from one position on are.
    enum class Probe { frame, oversized, wait, notFrame };
    struct Candidate {
        Probe probe = Probe::notFrame;
        qsizetype length = 0;
        ChecksumVerdict checksum = ChecksumVerdict::none;
    };

    void scan(bool final, std::vector<CutPiece> &out);
    Candidate probeAt(qsizetype start) const;
    bool checksumMatches(QByteArrayView frame) const;
    qsizetype nextHeader(qsizetype from) const;
    qsizetype nextWholeFrame(qsizetype from) const;
    bool takeOversizedRest(bool final, std::vector<CutPiece> &out);

    FrameDefinition definition_;
    std::chrono::microseconds gap_;
    CutBuffer buffer_;
    // How far the held frame's start has been searched for its end marker.
    mutable qsizetype markerSearched_ = 0;
    // The held bytes continue a frame already given out as oversized.
    bool inOversized_ = false;
};
