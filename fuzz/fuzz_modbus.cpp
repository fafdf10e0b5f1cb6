// Modbus RTU and TCP cutting and decoding of random bytes: every byte leaves
// once, memory stays bounded, every message cut whole decodes with its CRC
// (RTU) or its header (TCP) intact, and any bytes decode without a fault.
#include "codec/modbus.h"
#include "codec/modbus_cutters.h"

#include <cstdint>

#include "cutter_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QByteArrayView plan = input.take(8);
    const QByteArray stream = input.rest().toByteArray();

    for (const Modbus::Role role : {Modbus::Role::request, Modbus::Role::response}) {
        const Modbus::Message rtu = Modbus::decodeRtu(stream, role);
        const Modbus::Message tcp = Modbus::decodeTcp(stream, role);
        require(!rtu.text().isEmpty() && !tcp.text().isEmpty());
        Modbus::answers(rtu, rtu);
        Modbus::answers(tcp, tcp);
    }

    ModbusRtuCutter rtu(std::chrono::microseconds(1750), std::chrono::milliseconds(25));
    for (const CutPiece &piece : runCutter(rtu, stream, plan, 2 * ModbusRtuCutter::maxFrameBytes)) {
        require(piece.bytes.size() <= ModbusRtuCutter::maxFrameBytes);
        if (piece.kind == CutPiece::Kind::frame) {
            const Modbus::Message message = Modbus::decodeRtu(piece.bytes, Modbus::Role::response);
            require(message.checksum == piece.checksum);
        }
    }

    ModbusTcpCutter tcp(std::chrono::milliseconds(25));
    for (const CutPiece &piece : runCutter(tcp, stream, plan, 260 + ModbusTcpCutter::maxSkippedRun)) {
        if (piece.kind != CutPiece::Kind::frame)
            continue;
        const QByteArray &frame = piece.bytes;
        require(frame.size() >= 8 && frame.size() <= 260);
        require(frame[2] == 0 && frame[3] == 0);
        require(((quint8(frame[4]) << 8) | quint8(frame[5])) == frame.size() - 6);
    }
    return 0;
}
