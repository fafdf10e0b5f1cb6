#pragma once

#include "codec/frame_cutter.h"

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <vector>

// The bytes a cutter holds, with when each chunk of them came, and the run of
// skipped bytes not yet given out: the cutters' one way of turning held
// bytes into pieces, so that each byte leaves exactly once.
class CutBuffer {
public:
    void append(QByteArrayView bytes, RxTime at);

    // The held bytes that are neither cut nor skipped yet.
    QByteArrayView bytes() const { return QByteArrayView(data_).sliced(head_); }
    qsizetype size() const { return data_.size() - head_; }
    // Nothing held at all, skipped bytes included.
    bool isEmpty() const { return size() == 0 && skipped_.isEmpty(); }
    RxTime lastArrival() const { return lastArrival_; }

    // The first `count` held bytes leave as one piece, after the skipped run.
    void take(qsizetype count, CutPiece::Kind kind, ChecksumVerdict checksum, std::vector<CutPiece> &out);
    // The first `count` held bytes join the skipped run, which leaves as a
    // piece of its own once it reaches `maxRun` bytes.
    void skip(qsizetype count, qsizetype maxRun, std::vector<CutPiece> &out);
    // The skipped run leaves now.
    void endSkipRun(std::vector<CutPiece> &out);

private:
    struct Stamp {
        qint64 end; // stream position after the chunk's last byte
        RxTime at;
    };

    RxTime arrivalOf(qint64 position) const;
    void dropConsumed();

    QByteArray data_;
    qsizetype head_ = 0;
    // Stream position of data_'s first byte.
    qint64 base_ = 0;
    std::deque<Stamp> stamps_;
    RxTime lastArrival_{};

    QByteArray skipped_;
    RxTime skippedFirst_{};
    RxTime skippedLast_{};
};
