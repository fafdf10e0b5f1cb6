#pragma once

#include "codec/frame_cutter.h"

#include <QStringList>

#include <vector>

// Pieces a cutter gave, as texts that compare and print well in a test:
// "frame AA0102" (with "+" or "-" after "frame" for a checksum that matched
// or did not), "skipped 11", "unfinished AA", "oversized …".
inline QString describe(const CutPiece &piece)
{
    QString kind;
    switch (piece.kind) {
    case CutPiece::Kind::frame: kind = QStringLiteral("frame"); break;
    case CutPiece::Kind::skipped: kind = QStringLiteral("skipped"); break;
    case CutPiece::Kind::unfinished: kind = QStringLiteral("unfinished"); break;
    case CutPiece::Kind::oversized: kind = QStringLiteral("oversized"); break;
    }
    if (piece.checksum == ChecksumVerdict::good)
        kind += u'+';
    else if (piece.checksum == ChecksumVerdict::bad)
        kind += u'-';
    return kind + u' ' + QString::fromLatin1(piece.bytes.toHex().toUpper());
}

inline QStringList describe(const std::vector<CutPiece> &pieces)
{
    QStringList texts;
    for (const CutPiece &piece : pieces)
        texts.append(describe(piece));
    return texts;
}

// Appends `more` to `pieces`.
inline void collect(std::vector<CutPiece> &pieces, std::vector<CutPiece> more)
{
    pieces.insert(pieces.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}
