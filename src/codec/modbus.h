#pragma once

#include "codec/frame_cutter.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

// Modbus messages as they travel: RTU frames (unit, PDU, CRC-16/MODBUS low
// byte first) and TCP frames (MBAP header, then unit and PDU).
namespace Modbus {

// Requests and responses of the same function share a function code but not
// a layout; which one a frame is cannot always be told from its bytes alone.
enum class Role { request, response };

// What one message says, as far as its function is known.
struct Message {
    Role role = Role::response;
    // Modbus TCP only.
    std::optional<int> transactionId;
    int unit = 0;
    // Without the exception bit.
    int function = 0;
    std::optional<int> exceptionCode;
    // The first coil or register, and how many (requests; the echo of a write).
    std::optional<int> address;
    std::optional<int> quantity;
    // A single write's value (0xFF00 / 0x0000 for a coil).
    std::optional<int> value;
    // Register values read or written.
    QList<quint16> registers;
    // Coil or input states read or written, lowest address first; a read's
    // response carries whole bytes of them.
    QList<bool> bits;
    // The PDU's bytes do not fit the function's layout (or the function is
    // one not decoded): only unit and function are known.
    bool malformed = false;
    ChecksumVerdict checksum = ChecksumVerdict::none;

    // The row's description: unit, function, addresses, quantities, values
    // or the exception, and the checksum verdict.
    QString text() const;
};

// How many bytes a PDU (function code first) of `role` has, as far as its
// first bytes tell.
struct PduLength {
    enum class Kind {
        known,
        // More bytes are needed to tell (a byte count has not come yet).
        needMore,
        // The function has no layout known here.
        unknown,
    };
    Kind kind = Kind::unknown;
    int bytes = 0;
};
PduLength pduLength(QByteArrayView pdu, Role role);

// `frame` decoded as the role it fits; where it fits both, as `expected`.
// A frame too short for a unit and a function decodes as malformed.
Message decodeRtu(QByteArrayView frame, Role expected);
// Whether an RTU frame (of at least 3 bytes) ends in the CRC of what comes before it.
bool rtuCrcMatches(QByteArrayView frame);
Message decodeTcp(QByteArrayView frame, Role expected);

// Whether `response` answers `request`: same unit and function (and
// transaction on TCP), and what it carries fits what was asked.
bool answers(const Message &response, const Message &request);

QString functionName(int function);
QString exceptionName(int code);

} // namespace Modbus
