// Renders the window on the display it is given (xvfb-run) in both themes:
// a Modbus TCP session against a loopback device that answers after a few
// milliseconds (one request it leaves unanswered, one it refuses), a binary
// frame definition with two fields plotted beside the log, and the framing
// dialog with that definition. Writes the PNGs to the folder given as the
// first argument (a temporary one otherwise), in the language given as the
// second ("zh" or "en").
#include "codec/crc.h"
#include "host/app_window.h"
#include "session/workspace.h"
#include "screenshot_folder.h"
#include "session/app_state.h"
#include "ui/dialogs/framing_dialog.h"

#include <QApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstdio>

namespace {

// A Modbus TCP device on loopback: reads of holding registers give
// 100 + address + i, writes are echoed, unit 9 is refused with exception 2,
// and unit 7 never answers.
class ModbusDevice : public QObject {
public:
    explicit ModbusDevice(int delayMs) : delayMs_(delayMs)
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = server_.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    quint16 port() const { return server_.serverPort(); }

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        if (request.size() < 12)
            return;
        const auto unit = quint8(request[6]);
        const auto function = quint8(request[7]);
        QByteArray pdu;
        if (unit == 7)
            return;
        if (unit == 9) {
            pdu = QByteArray(1, char(function | 0x80)) + QByteArray(1, 2);
        } else if (function == 3) {
            const int address = qFromBigEndian<quint16>(request.constData() + 8);
            const int quantity = qFromBigEndian<quint16>(request.constData() + 10);
            pdu = QByteArray(1, 3) + QByteArray(1, char(quantity * 2));
            for (int i = 0; i < quantity; ++i) {
                const quint16 value = quint16(100 + address + i);
                pdu += char(value >> 8);
                pdu += char(value & 0xFF);
            }
        } else {
            pdu = request.mid(7);
        }
        QByteArray reply = request.first(4);
        const quint16 length = quint16(pdu.size() + 1);
        reply += char(length >> 8);
        reply += char(length & 0xFF);
        reply += char(unit);
        reply += pdu;
        QTimer::singleShot(delayMs_, Qt::PreciseTimer, socket, [socket, reply] { socket->write(reply); });
    }

    QTcpServer server_;
    int delayMs_;
};

QString shotName(const QString &name, bool dark)
{
    return QStringLiteral("%1_%2.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

void save(QWidget &widget, const QDir &dir, const QString &name, bool dark)
{
    QTest::qWait(400);
    const QString path = dir.filePath(shotName(name, dark));
    widget.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

void modbusSession(const QDir &dir, bool dark)
{
    ModbusDevice device(12);
    Workspace workspace;
    AppState &state = workspace.session(0);
    state.settings.app.dark = dark;
    state.settings.channel = ChannelKind::tcpClient;
    state.settings.network.host = QStringLiteral("127.0.0.1");
    state.settings.network.port = device.port();
    state.settings.receive.framing = Framing::modbusTcp;
    state.settings.receive.hexView = true;
    state.settings.receive.replyTimeoutMs = 300;
    state.settings.send.hexSend = true;
    AppWindow window(workspace);
    window.open();
    window.window().resize(1440, 900);
    state.toggleConnection();
    if (!QTest::qWaitFor([&] { return state.connected; }, 5000))
        std::fprintf(stderr, "the loopback device did not accept the connection\n");
    const char *requests[] = {
        "000100000006010300000004", // read 4 holding registers
        "000200000006010600100457", // write single register
        "00030000000F011000200002040001000A", // write multiple registers
        "000400000006090300000001", // refused
        "000500000006070300000001", // never answered
        "000600000006010300080002",
    };
    for (const char *hex : requests) {
        state.transmit(QString::fromLatin1(hex), false, true);
        QTest::qWait(400);
    }
    save(window.page(), dir, QStringLiteral("modbus_tcp"), dark);
}

FrameDefinition sensorFrame()
{
    FrameDefinition definition;
    definition.header = QByteArray::fromHex("AA55");
    definition.length = FrameLength::lengthField;
    definition.lengthOffset = 2;
    definition.lengthSize = 1;
    definition.lengthCounts = LengthCounts::payload;
    definition.checksum = CrcMode::crc16Modbus;
    definition.checksumFrom = 0;
    definition.checksumTo = -3;
    definition.checksumAt = -2;
    definition.checksumOrder = ByteOrder::little;
    FieldDefinition temp;
    temp.name = QStringLiteral("temp");
    temp.offset = 3;
    temp.type = FieldType::i16;
    temp.scale = 0.1;
    temp.unit = QStringLiteral("°C");
    FieldDefinition rpm;
    rpm.name = QStringLiteral("rpm");
    rpm.offset = 5;
    rpm.type = FieldType::u16;
    definition.fields = {temp, rpm};
    return definition;
}

// A 16-byte frame of sensorFrame(): header, length 13, temp, rpm, sequence, padding, CRC.
QByteArray sensorBytes(int i)
{
    QByteArray frame = QByteArray::fromHex("AA550D");
    const auto temp = qint16(std::lround(235 + 40 * std::sin(i / 9.0)));
    const auto rpm = quint16(1200 + std::lround(300 * std::cos(i / 14.0)));
    frame += char(temp & 0xFF);
    frame += char((temp >> 8) & 0xFF);
    frame += char(rpm & 0xFF);
    frame += char(rpm >> 8);
    for (int b = 0; b < 4; ++b)
        frame += char((i >> (8 * b)) & 0xFF);
    frame += QByteArray(3, '\0');
    return frame + Crc::compute(CrcMode::crc16Modbus, frame, true).bytes;
}

void definitionWithPlot(const QDir &dir, bool dark)
{
    Workspace workspace;
    AppState &state = workspace.session(0);
    state.settings.app.dark = dark;
    state.settings.receive.framing = Framing::definition;
    state.settings.receive.frameDefinition = sensorFrame();
    state.settings.receive.hexView = true;
    state.settings.receive.plotShown = true;
    state.settings.receive.plotBeside = true;
    AppWindow window(workspace);
    window.open();
    window.window().resize(1440, 900);
    QTest::qWait(200);
    for (int i = 0; i < 160; ++i) {
        QByteArray bytes = sensorBytes(i);
        // Line noise now and then: bytes that start no frame.
        if (i % 50 == 25)
            bytes.prepend(QByteArray::fromHex("0D0A3F"));
        state.onRxRaw(bytes);
        QTest::qWait(2);
    }
    QTest::qWait(100);
    save(window.page(), dir, QStringLiteral("frame_definition_plot"), dark);

    auto *dialog = new FramingDialog(state, &window.page());
    dialog->present();
    if (!QTest::qWaitForWindowExposed(dialog))
        std::fprintf(stderr, "the framing dialog was not shown\n");
    save(window.page(), dir, QStringLiteral("framing_dialog"), dark);
    save(*dialog, dir, QStringLiteral("framing_dialog_alone"), dark);
    dialog->close();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QDir dir = screenshotFolder();
    for (const bool dark : {true, false}) {
        modbusSession(dir, dark);
        definitionWithPlot(dir, dark);
    }
    return 0;
}
