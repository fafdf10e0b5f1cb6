#include "codec/crc.h"

#include "codec/hex.h"

namespace {

quint32 sum8(const QByteArray &bytes)
{
    quint32 sum = 0;
    for (const char b : bytes)
        sum += static_cast<unsigned char>(b);
    return sum & 0xFF;
}

quint32 xor8(const QByteArray &bytes)
{
    quint32 x = 0;
    for (const char b : bytes)
        x ^= static_cast<unsigned char>(b);
    return x;
}

quint32 crc8(const QByteArray &bytes)
{
    quint8 crc = 0x00;
    for (const char b : bytes) {
        crc ^= static_cast<quint8>(b);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80) ? static_cast<quint8>((crc << 1) ^ 0x07) : static_cast<quint8>(crc << 1);
    }
    return crc;
}

quint32 crc16Modbus(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char b : bytes) {
        crc ^= static_cast<quint8>(b);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

quint32 crc16Ccitt(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char b : bytes) {
        crc ^= static_cast<quint16>(static_cast<quint8>(b) << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return crc;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char b : bytes) {
        crc ^= static_cast<quint8>(b);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

} // namespace

namespace Crc {

CrcResult compute(CrcMode mode, const QByteArray &bytes, bool swap)
{
    quint32 value = 0;
    switch (mode) {
    case CrcMode::none: return {};
    case CrcMode::sum8: value = sum8(bytes); break;
    case CrcMode::xor8: value = xor8(bytes); break;
    case CrcMode::crc8: value = crc8(bytes); break;
    case CrcMode::crc16Modbus: value = crc16Modbus(bytes); break;
    case CrcMode::crc16Ccitt: value = crc16Ccitt(bytes); break;
    case CrcMode::crc32: value = crc32(bytes); break;
    }
    return {Hex::valueBytes(value, width(mode), swap)};
}

} // namespace Crc
