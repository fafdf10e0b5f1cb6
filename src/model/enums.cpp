#include "model/enums.h"

#include <QCoreApplication>

QString label(ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::serial: return QCoreApplication::translate("Enums", "串口");
    case ChannelKind::ble: return QStringLiteral("BLE");
    case ChannelKind::tcpClient: return QCoreApplication::translate("Enums", "TCP 客户端");
    case ChannelKind::tcpServer: return QCoreApplication::translate("Enums", "TCP 服务端");
    case ChannelKind::udp: return QStringLiteral("UDP");
    }
    return {};
}

QString subtitle(ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::serial: return QStringLiteral("COM / USB / Root");
    case ChannelKind::ble: return QStringLiteral("GATT");
    case ChannelKind::tcpClient: return QStringLiteral("Client");
    case ChannelKind::tcpServer: return QStringLiteral("Server");
    case ChannelKind::udp: return QStringLiteral("Datagram");
    }
    return {};
}

QString label(CrcMode mode)
{
    switch (mode) {
    case CrcMode::none: return QCoreApplication::translate("Enums", "关闭");
    case CrcMode::sum8: return QStringLiteral("SUM8");
    case CrcMode::xor8: return QStringLiteral("XOR8");
    case CrcMode::crc8: return QStringLiteral("CRC8");
    case CrcMode::crc16Modbus: return QStringLiteral("CRC16/MODBUS");
    case CrcMode::crc16Ccitt: return QStringLiteral("CRC16/CCITT");
    case CrcMode::crc32: return QStringLiteral("CRC32");
    }
    return {};
}

int width(CrcMode mode)
{
    switch (mode) {
    case CrcMode::none: return 0;
    case CrcMode::sum8:
    case CrcMode::xor8:
    case CrcMode::crc8: return 1;
    case CrcMode::crc16Modbus:
    case CrcMode::crc16Ccitt: return 2;
    case CrcMode::crc32: return 4;
    }
    return 0;
}

QString description(CrcMode mode)
{
    switch (mode) {
    case CrcMode::none: return QCoreApplication::translate("Enums", "不追加校验");
    case CrcMode::sum8: return QCoreApplication::translate("Enums", "所有字节求和取低 8 位");
    case CrcMode::xor8: return QCoreApplication::translate("Enums", "所有字节异或");
    case CrcMode::crc8: return QCoreApplication::translate("Enums", "多项式 0x07，初值 0x00");
    case CrcMode::crc16Modbus: return QCoreApplication::translate("Enums", "多项式 0xA001，初值 0xFFFF");
    case CrcMode::crc16Ccitt: return QCoreApplication::translate("Enums", "多项式 0x1021，初值 0xFFFF");
    case CrcMode::crc32: return QCoreApplication::translate("Enums", "标准 CRC-32/ISO-HDLC");
    }
    return {};
}

QString label(CrcPlacement placement)
{
    return placement == CrcPlacement::append ? QCoreApplication::translate("Enums", "追加到末尾") : QCoreApplication::translate("Enums", "插入到指定偏移");
}

QString label(LineEnding ending)
{
    switch (ending) {
    case LineEnding::none: return QCoreApplication::translate("Enums", "无");
    case LineEnding::cr: return QStringLiteral("CR");
    case LineEnding::lf: return QStringLiteral("LF");
    case LineEnding::crlf: return QStringLiteral("CRLF");
    }
    return {};
}

QByteArray suffix(LineEnding ending)
{
    switch (ending) {
    case LineEnding::none: return {};
    case LineEnding::cr: return QByteArrayLiteral("\r");
    case LineEnding::lf: return QByteArrayLiteral("\n");
    case LineEnding::crlf: return QByteArrayLiteral("\r\n");
    }
    return {};
}

QString label(BleWriteMode mode)
{
    switch (mode) {
    case BleWriteMode::automatic: return QCoreApplication::translate("Enums", "自动（按特征属性）");
    case BleWriteMode::withResponse: return QCoreApplication::translate("Enums", "有响应 Write");
    case BleWriteMode::withoutResponse: return QCoreApplication::translate("Enums", "无响应 Write No Rsp");
    }
    return {};
}

QString tag(BleProp prop)
{
    switch (prop) {
    case BleProp::read: return QStringLiteral("READ");
    case BleProp::write: return QStringLiteral("WRITE");
    case BleProp::writeNoResponse: return QStringLiteral("WRITE NO RSP");
    case BleProp::notify: return QStringLiteral("NOTIFY");
    case BleProp::indicate: return QStringLiteral("INDICATE");
    }
    return {};
}

QString label(BleProp prop)
{
    switch (prop) {
    case BleProp::read: return QCoreApplication::translate("Enums", "可读");
    case BleProp::write: return QCoreApplication::translate("Enums", "可写（有响应）");
    case BleProp::writeNoResponse: return QCoreApplication::translate("Enums", "可写（无响应）");
    case BleProp::notify: return QCoreApplication::translate("Enums", "通知");
    case BleProp::indicate: return QCoreApplication::translate("Enums", "指示");
    }
    return {};
}

QString label(PortSource source)
{
    switch (source) {
    case PortSource::system: return QCoreApplication::translate("Enums", "系统");
    case PortSource::usb: return QStringLiteral("USB");
    case PortSource::root: return QStringLiteral("Root");
    }
    return {};
}

QString label(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::utf8: return QStringLiteral("UTF-8");
    case TextEncoding::gb18030: return QStringLiteral("GB18030");
    case TextEncoding::ascii: return QStringLiteral("ASCII");
    }
    return {};
}

QString label(MatchMode mode)
{
    switch (mode) {
    case MatchMode::equals: return QCoreApplication::translate("Enums", "等于");
    case MatchMode::contains: return QCoreApplication::translate("Enums", "包含");
    case MatchMode::startsWith: return QCoreApplication::translate("Enums", "开头是");
    case MatchMode::regex: return QCoreApplication::translate("Enums", "正则");
    }
    return {};
}

QString label(StepKind kind)
{
    switch (kind) {
    case StepKind::send: return QCoreApplication::translate("Enums", "发送");
    case StepKind::wait: return QCoreApplication::translate("Enums", "等待");
    case StepKind::expect: return QCoreApplication::translate("Enums", "期望");
    case StepKind::repeat: return QCoreApplication::translate("Enums", "重复");
    case StepKind::setVar: return QCoreApplication::translate("Enums", "设变量");
    case StepKind::addVar: return QCoreApplication::translate("Enums", "加变量");
    case StepKind::note: return QCoreApplication::translate("Enums", "备注");
    }
    return {};
}

QString label(FailAction action)
{
    switch (action) {
    case FailAction::stop: return QCoreApplication::translate("Enums", "停止");
    case FailAction::next: return QCoreApplication::translate("Enums", "继续");
    case FailAction::jump: return QCoreApplication::translate("Enums", "跳转");
    }
    return {};
}

QString label(Framing framing)
{
    switch (framing) {
    case Framing::idleGap: return QCoreApplication::translate("Enums", "空闲间隔");
    case Framing::lines: return QCoreApplication::translate("Enums", "按行");
    case Framing::definition: return QCoreApplication::translate("Enums", "帧定义");
    case Framing::modbusRtu: return QStringLiteral("Modbus RTU");
    case Framing::modbusTcp: return QStringLiteral("Modbus TCP");
    }
    return {};
}

QString label(FrameLength length)
{
    switch (length) {
    case FrameLength::fixed: return QCoreApplication::translate("Enums", "固定长度");
    case FrameLength::lengthField: return QCoreApplication::translate("Enums", "长度字段");
    case FrameLength::endMarker: return QCoreApplication::translate("Enums", "结束标记");
    }
    return {};
}

QString label(LengthCounts counts)
{
    switch (counts) {
    case LengthCounts::payload: return QCoreApplication::translate("Enums", "字段之后的字节");
    case LengthCounts::frame: return QCoreApplication::translate("Enums", "整帧");
    }
    return {};
}

QString label(ByteOrder order)
{
    switch (order) {
    case ByteOrder::little: return QCoreApplication::translate("Enums", "小端");
    case ByteOrder::big: return QCoreApplication::translate("Enums", "大端");
    }
    return {};
}

QString label(FieldType type)
{
    return identifier(type);
}

int width(FieldType type)
{
    switch (type) {
    case FieldType::u8:
    case FieldType::i8: return 1;
    case FieldType::u16:
    case FieldType::i16: return 2;
    case FieldType::u32:
    case FieldType::i32:
    case FieldType::f32: return 4;
    case FieldType::u64:
    case FieldType::i64:
    case FieldType::f64: return 8;
    }
    return 0;
}

bool isInteger(FieldType type)
{
    return type != FieldType::f32 && type != FieldType::f64;
}

bool isSigned(FieldType type)
{
    switch (type) {
    case FieldType::i8:
    case FieldType::i16:
    case FieldType::i32:
    case FieldType::i64:
    case FieldType::f32:
    case FieldType::f64: return true;
    default: return false;
    }
}
