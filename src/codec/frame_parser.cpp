#include "codec/frame_parser.h"

#include "codec/crc.h"
#include "codec/endian_read.h"

FrameParser::FrameParser(FrameDefinition definition, std::chrono::milliseconds gap)
    : definition_(std::move(definition)), gap_(gap)
{
}

std::vector<CutPiece> FrameParser::push(QByteArrayView bytes, RxTime at)
{
    std::vector<CutPiece> out;
    buffer_.append(bytes, at);
    scan(false, out);
    return out;
}

std::optional<RxTime> FrameParser::deadline() const
{
    if (buffer_.isEmpty())
        return std::nullopt;
    return buffer_.lastArrival() + gap_;
}

std::vector<CutPiece> FrameParser::flush()
{
    std::vector<CutPiece> out;
    scan(true, out);
    buffer_.endSkipRun(out);
    return out;
}

// `final`: no more bytes will come, so a frame still waiting for its rest is
// unfinished; frames found behind its start still come out as frames.
void FrameParser::scan(bool final, std::vector<CutPiece> &out)
{
    const qsizetype maxRun = FrameDefinition::maxFrameBytes;
    while (buffer_.size() > 0) {
        if (inOversized_) {
            if (!takeOversizedRest(final, out))
                return;
            continue;
        }
        const qsizetype start = nextHeader(0);
        if (start > 0) {
            buffer_.skip(start, maxRun, out);
            markerSearched_ = 0;
            continue;
        }
        const Candidate candidate = probeAt(0);
        switch (candidate.probe) {
        case Probe::frame:
            buffer_.take(candidate.length, CutPiece::Kind::frame, candidate.checksum, out);
            break;
        case Probe::oversized:
            buffer_.take(candidate.length, CutPiece::Kind::oversized, ChecksumVerdict::none, out);
            inOversized_ = true;
            break;
        case Probe::notFrame: buffer_.skip(1, maxRun, out); break;
        case Probe::wait:
            if (!final)
                return;
            buffer_.take(nextWholeFrame(1), CutPiece::Kind::unfinished, ChecksumVerdict::none, out);
            break;
        }
        markerSearched_ = 0;
    }
}

// The bytes of an oversized frame up to its end marker leave as oversized
// too, not as a frame of their own. False while its end has not come.
bool FrameParser::takeOversizedRest(bool final, std::vector<CutPiece> &out)
{
    const QByteArrayView held = buffer_.bytes();
    const qsizetype markerSize = definition_.endMarker.size();
    const qsizetype marker = held.indexOf(QByteArrayView(definition_.endMarker), markerSearched_);
    qsizetype length = 0;
    bool ended = true;
    if (marker >= 0 && marker + markerSize <= FrameDefinition::maxFrameBytes) {
        length = marker + markerSize;
    } else if (held.size() >= FrameDefinition::maxFrameBytes) {
        length = FrameDefinition::maxFrameBytes;
        ended = false;
    } else if (final) {
        length = held.size();
    } else {
        markerSearched_ = std::max<qsizetype>(0, held.size() - markerSize + 1);
        return false;
    }
    buffer_.take(length, CutPiece::Kind::oversized, ChecksumVerdict::none, out);
    inOversized_ = !ended;
    markerSearched_ = 0;
    return true;
}

// The first header at or after `from`, or where the held bytes end in the
// header's first bytes; the end when there is neither.
qsizetype FrameParser::nextHeader(qsizetype from) const
{
    const QByteArrayView held = buffer_.bytes();
    const QByteArrayView header(definition_.header);
    if (header.isEmpty())
        return std::min(from, held.size());
    const qsizetype found = held.indexOf(header, from);
    if (found >= 0)
        return found;
    for (qsizetype at = std::max(from, held.size() - header.size() + 1); at < held.size(); ++at) {
        if (header.startsWith(held.sliced(at)))
            return at;
    }
    return held.size();
}

// Where, from `from` on, the next whole frame starts; the end when none does.
qsizetype FrameParser::nextWholeFrame(qsizetype from) const
{
    const qsizetype size = buffer_.size();
    // The end marker was not found behind the first start, so it ends no
    // frame behind a later one either.
    if (definition_.length == FrameLength::endMarker)
        return size;
    for (qsizetype at = nextHeader(from); at < size; at = nextHeader(at + 1)) {
        const Probe probe = probeAt(at).probe;
        if (probe == Probe::frame || probe == Probe::oversized)
            return at;
    }
    return size;
}

FrameParser::Candidate FrameParser::probeAt(qsizetype start) const
{
    const QByteArrayView held = buffer_.bytes().sliced(start);
    const FrameDefinition &d = definition_;
    if (held.size() < d.header.size())
        return {Probe::wait};
    qsizetype length = 0;
    switch (d.length) {
    case FrameLength::fixed: length = d.fixedSize; break;
    case FrameLength::lengthField: {
        if (held.size() < d.lengthOffset + d.lengthSize)
            return {Probe::wait};
        const quint64 value = EndianRead::unsignedValue(held.sliced(d.lengthOffset, d.lengthSize), d.lengthOrder);
        const qint64 counted = static_cast<qint64>(value) + d.lengthAdjust;
        const qint64 total = d.lengthCounts == LengthCounts::payload ? d.lengthOffset + d.lengthSize + counted : counted;
        // A length no frame can have means these bytes are not a frame's start.
        if (total < d.minimumSize() || total > FrameDefinition::maxFrameBytes)
            return {Probe::notFrame};
        length = total;
        break;
    }
    case FrameLength::endMarker: {
        // A frame that grows byte by byte is searched once, not once per byte.
        const qsizetype from = std::max<qsizetype>(d.header.size(), start == 0 ? markerSearched_ : 0);
        const qsizetype marker = held.indexOf(QByteArrayView(d.endMarker), from);
        if (marker < 0) {
            if (start == 0)
                markerSearched_ = std::max<qsizetype>(d.header.size(), held.size() - d.endMarker.size() + 1);
            if (held.size() >= FrameDefinition::maxFrameBytes)
                return {Probe::oversized, FrameDefinition::maxFrameBytes};
            return {Probe::wait};
        }
        length = marker + d.endMarker.size();
        if (length > FrameDefinition::maxFrameBytes)
            return {Probe::oversized, FrameDefinition::maxFrameBytes};
        break;
    }
    }
    if (held.size() < length)
        return {Probe::wait};
    if (d.checksum == CrcMode::none)
        return {Probe::frame, length, ChecksumVerdict::none};
    if (!checksumMatches(held.first(length)))
        return {Probe::notFrame};
    return {Probe::frame, length, ChecksumVerdict::good};
}

bool FrameParser::checksumMatches(QByteArrayView frame) const
{
    const FrameDefinition &d = definition_;
    const qsizetype size = frame.size();
    const auto place = [size](int offset) { return offset < 0 ? size + offset : qsizetype(offset); };
    const qsizetype from = place(d.checksumFrom);
    const qsizetype to = place(d.checksumTo);
    const qsizetype at = place(d.checksumAt);
    const int valueWidth = width(d.checksum);
    // A frame too short for where its checksum would be cannot match it.
    if (from < 0 || to >= size || from > to || at < 0 || at + valueWidth > size)
        return false;
    const CrcResult expected = Crc::compute(d.checksum, frame.sliced(from, to - from + 1).toByteArray(),
                                            d.checksumOrder == ByteOrder::little);
    return frame.sliced(at, valueWidth) == QByteArrayView(expected.bytes);
}
