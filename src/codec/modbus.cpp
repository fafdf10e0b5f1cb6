#include "codec/modbus.h"

#include "codec/crc.h"

#include <QStringList>

namespace Modbus {

namespace {

constexpr int exceptionBit = 0x80;

quint8 byteAt(QByteArrayView bytes, qsizetype index)
{
    return static_cast<quint8>(bytes[index]);
}

int wordAt(QByteArrayView bytes, qsizetype index)
{
    return (byteAt(bytes, index) << 8) | byteAt(bytes, index + 1);
}

// The byte count at `index` plus the bytes before it and the count itself.
PduLength counted(QByteArrayView pdu, qsizetype index, int before)
{
    if (pdu.size() <= index)
        return {PduLength::Kind::needMore};
    return {PduLength::Kind::known, before + 1 + byteAt(pdu, index)};
}

PduLength fixed(int bytes)
{
    return {PduLength::Kind::known, bytes};
}

QList<bool> bitsOf(QByteArrayView bytes)
{
    QList<bool> bits;
    bits.reserve(bytes.size() * 8);
    for (const char byte : bytes) {
        for (int bit = 0; bit < 8; ++bit)
            bits.append((static_cast<quint8>(byte) >> bit) & 1);
    }
    return bits;
}

QList<quint16> registersOf(QByteArrayView bytes)
{
    QList<quint16> registers;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        registers.append(static_cast<quint16>(wordAt(bytes, i)));
    return registers;
}

// Fills `message` from a PDU already known to have its role's length.
void decodePdu(QByteArrayView pdu, Message &message)
{
    const bool request = message.role == Role::request;
    switch (message.function) {
    case 1:
    case 2:
        if (request) {
            message.address = wordAt(pdu, 1);
            message.quantity = wordAt(pdu, 3);
        } else {
            message.bits = bitsOf(pdu.sliced(2));
        }
        return;
    case 3:
    case 4:
        if (request) {
            message.address = wordAt(pdu, 1);
            message.quantity = wordAt(pdu, 3);
        } else if (byteAt(pdu, 1) % 2 != 0) {
            message.malformed = true;
        } else {
            message.registers = registersOf(pdu.sliced(2));
        }
        return;
    case 5:
    case 6:
        message.address = wordAt(pdu, 1);
        message.value = wordAt(pdu, 3);
        return;
    case 15:
    case 16:
        message.address = wordAt(pdu, 1);
        message.quantity = wordAt(pdu, 3);
        if (!request)
            return;
        if (message.function == 15) {
            message.bits = bitsOf(pdu.sliced(6)).first(std::min<qsizetype>(*message.quantity, (pdu.size() - 6) * 8));
        } else if (byteAt(pdu, 5) != 2 * *message.quantity) {
            message.malformed = true;
        } else {
            message.registers = registersOf(pdu.sliced(6));
        }
        return;
    default: return;
    }
}

// Unit and function from `frame`'s start, the rest from its PDU.
Message decodeFrom(QByteArrayView unitAndPdu, Role expected, Message message)
{
    if (unitAndPdu.size() < 2) {
        message.malformed = true;
        return message;
    }
    message.unit = byteAt(unitAndPdu, 0);
    const QByteArrayView pdu = unitAndPdu.sliced(1);
    const int code = byteAt(pdu, 0);
    message.function = code & ~exceptionBit;
    message.role = expected;
    if (code & exceptionBit) {
        message.role = Role::response;
        if (pdu.size() != 2)
            message.malformed = true;
        else
            message.exceptionCode = byteAt(pdu, 1);
        return message;
    }
    const auto fits = [&](Role role) {
        const PduLength length = pduLength(pdu, role);
        return length.kind == PduLength::Kind::known && length.bytes == pdu.size();
    };
    const Role other = expected == Role::request ? Role::response : Role::request;
    if (!fits(expected) && fits(other))
        message.role = other;
    const PduLength length = pduLength(pdu, message.role);
    if (length.kind == PduLength::Kind::unknown)
        return message;
    if (length.kind != PduLength::Kind::known || length.bytes != pdu.size()) {
        message.malformed = true;
        return message;
    }
    decodePdu(pdu, message);
    return message;
}

QString bitsText(const QList<bool> &bits)
{
    QString text;
    for (qsizetype i = 0; i < bits.size(); ++i) {
        if (i > 0 && i % 8 == 0)
            text += u' ';
        text += bits[i] ? u'1' : u'0';
    }
    return text;
}

QString registersText(const QList<quint16> &registers)
{
    QStringList values;
    for (const quint16 value : registers)
        values.append(QString::number(value));
    return values.join(u' ');
}

} // namespace

PduLength pduLength(QByteArrayView pdu, Role role)
{
    if (pdu.isEmpty())
        return {PduLength::Kind::needMore};
    const int code = byteAt(pdu, 0);
    if (code & exceptionBit)
        return fixed(2);
    const bool request = role == Role::request;
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4: return request ? fixed(5) : counted(pdu, 1, 1);
    case 5:
    case 6:
    case 8: return fixed(5);
    case 7: return fixed(request ? 1 : 2);
    case 11: return fixed(request ? 1 : 5);
    case 12:
    case 17: return request ? fixed(1) : counted(pdu, 1, 1);
    case 15:
    case 16: return request ? counted(pdu, 5, 5) : fixed(5);
    case 20:
    case 21: return counted(pdu, 1, 1);
    case 22: return fixed(7);
    case 23: return request ? counted(pdu, 9, 9) : counted(pdu, 1, 1);
    case 24:
        if (request)
            return fixed(3);
        if (pdu.size() < 3)
            return {PduLength::Kind::needMore};
        return fixed(3 + wordAt(pdu, 1));
    default: return {};
    }
}

Message decodeRtu(QByteArrayView frame, Role expected)
{
    Message message;
    message.role = expected;
    if (frame.size() < 4) {
        message.malformed = true;
        message.checksum = ChecksumVerdict::bad;
        if (!frame.isEmpty())
            message.unit = byteAt(frame, 0);
        return message;
    }
    message.checksum = rtuCrcMatches(frame) ? ChecksumVerdict::good : ChecksumVerdict::bad;
    return decodeFrom(frame.first(frame.size() - 2), expected, message);
}

bool rtuCrcMatches(QByteArrayView frame)
{
    const CrcResult crc = Crc::compute(CrcMode::crc16Modbus, frame.first(frame.size() - 2).toByteArray(), true);
    return frame.last(2) == QByteArrayView(crc.bytes);
}

Message decodeTcp(QByteArrayView frame, Role expected)
{
    Message message;
    message.role = expected;
    if (frame.size() >= 2)
        message.transactionId = wordAt(frame, 0);
    if (frame.size() < 8 || wordAt(frame, 2) != 0 || wordAt(frame, 4) != frame.size() - 6) {
        message.malformed = true;
        if (frame.size() >= 7)
            message.unit = byteAt(frame, 6);
        return message;
    }
    return decodeFrom(frame.sliced(6), expected, message);
}

bool answers(const Message &response, const Message &request)
{
    if (request.role != Role::request || response.role != Role::response || request.malformed)
        return false;
    if (response.unit != request.unit || response.function != request.function
        || response.transactionId != request.transactionId)
        return false;
    if (response.exceptionCode || response.malformed)
        return true;
    switch (request.function) {
    case 1:
    case 2: return response.bits.size() == (*request.quantity + 7) / 8 * 8;
    case 3:
    case 4: return response.registers.size() == *request.quantity;
    case 5:
    case 6: return response.address == request.address && response.value == request.value;
    case 15:
    case 16: return response.address == request.address && response.quantity == request.quantity;
    default: return true;
    }
}

QString functionName(int function)
{
    switch (function) {
    case 1: return QCoreApplication::translate("Modbus", "读线圈");
    case 2: return QCoreApplication::translate("Modbus", "读离散输入");
    case 3: return QCoreApplication::translate("Modbus", "读保持寄存器");
    case 4: return QCoreApplication::translate("Modbus", "读输入寄存器");
    case 5: return QCoreApplication::translate("Modbus", "写单个线圈");
    case 6: return QCoreApplication::translate("Modbus", "写单个寄存器");
    case 7: return QCoreApplication::translate("Modbus", "读异常状态");
    case 8: return QCoreApplication::translate("Modbus", "诊断");
    case 11: return QCoreApplication::translate("Modbus", "读通信事件计数");
    case 12: return QCoreApplication::translate("Modbus", "读通信事件记录");
    case 15: return QCoreApplication::translate("Modbus", "写多个线圈");
    case 16: return QCoreApplication::translate("Modbus", "写多个寄存器");
    case 17: return QCoreApplication::translate("Modbus", "报告从站标识");
    case 20: return QCoreApplication::translate("Modbus", "读文件记录");
    case 21: return QCoreApplication::translate("Modbus", "写文件记录");
    case 22: return QCoreApplication::translate("Modbus", "屏蔽写寄存器");
    case 23: return QCoreApplication::translate("Modbus", "读写多个寄存器");
    case 24: return QCoreApplication::translate("Modbus", "读 FIFO 队列");
    case 43: return QCoreApplication::translate("Modbus", "封装接口");
    default: return QCoreApplication::translate("Modbus", "功能码 %1").arg(function);
    }
}

QString exceptionName(int code)
{
    switch (code) {
    case 1: return QCoreApplication::translate("Modbus", "非法功能");
    case 2: return QCoreApplication::translate("Modbus", "非法数据地址");
    case 3: return QCoreApplication::translate("Modbus", "非法数据值");
    case 4: return QCoreApplication::translate("Modbus", "从站设备故障");
    case 5: return QCoreApplication::translate("Modbus", "已确认，处理中");
    case 6: return QCoreApplication::translate("Modbus", "从站设备忙");
    case 8: return QCoreApplication::translate("Modbus", "存储奇偶校验错误");
    case 10: return QCoreApplication::translate("Modbus", "网关路径不可用");
    case 11: return QCoreApplication::translate("Modbus", "网关目标设备无响应");
    default: return QCoreApplication::translate("Modbus", "未知异常");
    }
}

QString Message::text() const
{
    QStringList parts;
    if (transactionId)
        parts.append(QCoreApplication::translate("Modbus", "事务 %1").arg(*transactionId));
    parts.append(role == Role::request ? QCoreApplication::translate("Modbus", "请求") : QCoreApplication::translate("Modbus", "响应"));
    parts.append(QCoreApplication::translate("Modbus", "从站 %1").arg(unit));
    parts.append(QStringLiteral("%1 %2").arg(function, 2, 10, QChar(u'0')).arg(functionName(function)));
    if (exceptionCode)
        parts.append(QCoreApplication::translate("Modbus", "异常 %1 %2").arg(*exceptionCode, 2, 16, QChar(u'0')).arg(exceptionName(*exceptionCode)));
    if (address)
        parts.append(QCoreApplication::translate("Modbus", "地址 %1").arg(*address));
    if (quantity)
        parts.append(QCoreApplication::translate("Modbus", "数量 %1").arg(*quantity));
    if (value)
        parts.append(QCoreApplication::translate("Modbus", "值 %1").arg(*value));
    if (!registers.isEmpty())
        parts.append(QCoreApplication::translate("Modbus", "寄存器 %1").arg(registersText(registers)));
    if (!bits.isEmpty())
        parts.append(QCoreApplication::translate("Modbus", "状态 %1").arg(bitsText(bits)));
    if (malformed)
        parts.append(QCoreApplication::translate("Modbus", "格式不符"));
    if (checksum != ChecksumVerdict::none)
        parts.append(checksum == ChecksumVerdict::good ? QCoreApplication::translate("Modbus", "CRC 正确") : QCoreApplication::translate("Modbus", "CRC 错误"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace Modbus
