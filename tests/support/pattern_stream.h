#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

// A long, reproducible byte stream in which every position has its own
// value: a block of seeded pseudo-random bytes, changed at each repetition.
// Bytes lost, repeated, reordered or taken from another stream show at the
// first position where they differ, and the block's prime length never lines
// up with the chunks a link cuts.
class PatternStream {
public:
    static constexpr qsizetype blockBytes = 65521;

    explicit PatternStream(quint32 seed) : block_(blockBytes, Qt::Uninitialized)
    {
        QRandomGenerator random(seed);
        for (char &byte : block_)
            byte = static_cast<char>(random.generate());
    }

    // The `size` bytes from position `offset` on.
    void fill(qint64 offset, char *out, qint64 size) const
    {
        while (size > 0) {
            const qint64 round = offset / blockBytes;
            const qint64 at = offset % blockBytes;
            const qint64 n = std::min(size, blockBytes - at);
            const char mark = static_cast<char>(round ^ (round >> 8));
            const char *from = block_.constData() + at;
            for (qint64 i = 0; i < n; ++i)
                out[i] = static_cast<char>(from[i] ^ mark);
            out += n;
            offset += n;
            size -= n;
        }
    }

    QByteArray bytes(qint64 offset, qint64 size) const
    {
        QByteArray out(size, Qt::Uninitialized);
        fill(offset, out.data(), size);
        return out;
    }

    // Whether `size` bytes found at position `offset` are the stream's own.
    bool matches(qint64 offset, const char *data, qint64 size) const
    {
        char expected[16384];
        while (size > 0) {
            const qint64 n = std::min<qint64>(size, sizeof expected);
            fill(offset, expected, n);
            if (std::memcmp(expected, data, static_cast<size_t>(n)) != 0)
                return false;
            offset += n;
            data += n;
            size -= n;
        }
        return true;
    }

private:
    QByteArray block_;
};
