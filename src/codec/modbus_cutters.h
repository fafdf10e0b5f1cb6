#pragma once

#include "codec/cut_buffer.h"
#include "codec/frame_cutter.h"
#include "model/records.h"

#include <chrono>

// Modbus RTU on a serial line. A frame ends as soon as its bytes make a whole
// message of its function with a matching CRC; otherwise at the 3.5-character
// silence, or, while a known function's message is still short of its
// length, at the gap (adapters deliver a frame in bursts further apart than
// 3.5 characters at high rates). Bytes ahead of a whole message are skipped.
class ModbusRtuCutter final : public FrameCutter {
public:
    // The longest RTU frame.
    static constexpr int maxFrameBytes = 256;

    ModbusRtuCutter(std::chrono::microseconds silence, std::chrono::milliseconds gap);

    // 3.5 characters at the port's settings; 1.75 ms above 19200 baud.
    static std::chrono::microseconds silenceFor(const SerialParams &serial);

    std::vector<CutPiece> push(QByteArrayView bytes, RxTime at) override;
    std::optional<RxTime> deadline() const override;
    std::vector<CutPiece> flush() override;

private:
    void scan(std::vector<CutPiece> &out);

    std::chrono::microseconds silence_;
    std::chrono::microseconds gap_;
    CutBuffer buffer_;
};

// Modbus TCP: each message is its MBAP header's length plus six bytes. Bytes
// that cannot start a header (protocol not 0, a length no message has) are
// skipped until one can.
class ModbusTcpCutter final : public FrameCutter {
public:
    // Bytes skipped in a row leave as one piece at most this long.
    static constexpr int maxSkippedRun = 64 * 1024;

    explicit ModbusTcpCutter(std::chrono::milliseconds gap);

    std::vector<CutPiece> push(QByteArrayView bytes, RxTime at) override;
    std::optional<RxTime> deadline() const override;
    std::vector<CutPiece> flush() override;

private:
    void scan(std::vector<CutPiece> &out);

    std::chrono::microseconds gap_;
    CutBuffer buffer_;
};
