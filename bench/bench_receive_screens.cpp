// Renders the receive panel offscreen in both themes, in each view mode and
// with verdict tags, and a device printing Chinese lines in UTF-8 and in
// GB18030 with line rows off and on, and writes the PNGs to a temporary folder
// for a visual check.
#include "codec/text_codec.h"
#include "host/app_window.h"
#include "session/workspace.h"
#include "session/app_state.h"
#include "ui/home_page.h"
#include "ui/right_panel.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

void fill(AppState &state)
{
    state.logs.clear();
    const QDateTime at = QDateTime::currentDateTime();
    const auto add = [&](LogDir dir, std::optional<QString> source, std::optional<QByteArray> data,
                         std::optional<QString> text) {
        state.logs.push_back({at, dir, std::move(source), std::move(data), std::move(text)});
        ++state.appendedLines;
    };
    const QString peer = QStringLiteral("127.0.0.1:9000");
    add(LogDir::sys, std::nullopt, std::nullopt, QStringLiteral("已打开 TCP 客户端 127.0.0.1:9000"));
    add(LogDir::tx, peer, QByteArray("AT+VER?\r\n"), std::nullopt);
    add(LogDir::rx, peer, QByteArray("VER 1.0.1\r\n"), std::nullopt);
    add(LogDir::rx, peer, QByteArray::fromHex("0103000000018405"), std::nullopt);
    add(LogDir::rx, peer, QByteArray::fromHex("010300000001840A"), std::nullopt);
    add(LogDir::rx, peer, QByteArray::fromHex("AA550100002A0D0A"), std::nullopt);
    add(LogDir::rx, peer, QByteArray(180, 'x') + QByteArray::fromHex("00FF7F0D0A"), std::nullopt);
    add(LogDir::err, std::nullopt, std::nullopt, QStringLiteral("发送失败：Broken pipe"));
    state.rxBytes = 56789;
    state.rxFrames = 321;
    state.txBytes = 1234;
    state.txFrames = 12;
}

// What a device prints, received through the session in the given encoding:
// lines without pauses, so that without line rows they share one frame.
void receiveChineseLines(AppState &state, TextEncoding encoding, bool lineRows)
{
    state.logs.clear();
    state.logs.push_back({QDateTime::currentDateTime(), LogDir::tx, std::nullopt,
                          TextCodec::encode(QStringLiteral("查询状态\r\n"), encoding), std::nullopt});
    ++state.appendedLines;
    state.settings.receive.encoding = encoding;
    state.settings.receive.framing = lineRows ? Framing::lines : Framing::idleGap;
    state.settings.receive.rxCrc = CrcMode::none;
    state.settings.receive.frameMarker.clear();
    const QStringList lines{QStringLiteral("温度 23.5℃ 湿度 41%\r\n"), QStringLiteral("状态：正常，电压 3.30V\r\n"),
                            QStringLiteral("错误：传感器 #2 超时\r\n"), QStringLiteral("Mixed 中文 and ASCII\tok\r\n"),
                            QStringLiteral("设备重启中…")};
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += TextCodec::encode(line, encoding);
    state.onRxRaw(bytes);
    state.flushRx();
    state.logs.push_back(
        {QDateTime::currentDateTime(), LogDir::err, std::nullopt, std::nullopt, QStringLiteral("发送失败：Broken pipe")});
    ++state.appendedLines;
}

// Shows the window over the first session and saves the receive area's picture as `name`.
void saveReceiveArea(Workspace &workspace, const QTemporaryDir &dir, const QString &name)
{
    AppState &state = workspace.session(0);
    AppWindow window(workspace);
    window.open();
    window.window().resize(1440, 900);
    QTest::qWait(300);
    state.notifyListeners();
    QTest::qWait(100);
    const QString path = dir.filePath(name);
    window.page().rightPanel()->receiveArea()->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    dir.setAutoRemove(false);

    struct Mode {
        const char *name;
        bool hex;
        bool mixed;
        bool paused;
    };
    for (const bool dark : {true, false}) {
        for (const Mode mode : {Mode{"text", false, false, false}, Mode{"hex", true, false, false},
                                Mode{"mixed", false, true, true}}) {
            Workspace workspace;
            AppState &state = workspace.session(0);
            state.settings.app.dark = dark;
            state.settings.receive.hexView = mode.hex;
            state.settings.receive.mixedView = mode.mixed;
            state.paused = mode.paused;
            state.settings.receive.rxCrc = CrcMode::crc16Modbus;
            state.settings.receive.rxCrcSwap = true;
            // Text mode shows the checksum verdicts alone, the others with the marker too.
            state.settings.receive.frameMarker = mode.hex || mode.mixed ? QStringLiteral(" 0D 0A") : QString();
            fill(state);
            saveReceiveArea(workspace, dir,
                            QStringLiteral("receive_%1_%2.png")
                                .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                .arg(QLatin1StringView(mode.name)));
        }
        for (const TextEncoding encoding : {TextEncoding::utf8, TextEncoding::gb18030}) {
            for (const bool lineRows : {false, true}) {
                Workspace workspace;
            AppState &state = workspace.session(0);
                state.settings.app.dark = dark;
                receiveChineseLines(state, encoding, lineRows);
                saveReceiveArea(workspace, dir,
                                QStringLiteral("receive_%1_%2_%3.png")
                                    .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), identifier(encoding),
                                         lineRows ? QStringLiteral("lines") : QStringLiteral("frames")));
            }
        }
        // Empty, and narrower than the option bar, which then scrolls sideways.
        Workspace workspace;
        AppState &empty = workspace.session(0);
        empty.settings.app.dark = dark;
        empty.logs.clear();
        AppWindow window(workspace);
        window.open();
        window.window().resize(720, 600);
        QTest::qWait(300);
        const QString path =
            dir.filePath(QStringLiteral("receive_%1_empty.png").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        window.page().rightPanel()->receiveArea()->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
