// The unattended features under load: 1,000 auto-reply rules tried on every
// received frame (how many frames a second they keep up with, against the
// 10,000 a second asked for), and a sequence of 10,000 send/expect exchanges
// with a loopback echo peer (exchanges a second). Rows close at each line feed,
// as a line protocol would have them, so that no exchange waits for the idle gap.
#include "session/app_state.h"
#include "session/auto_reply_matcher.h"
#include "session/sequence_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cstdio>

namespace {

QList<AutoReplyRule> thousandRules()
{
    QList<AutoReplyRule> rules;
    for (int i = 0; i < 1000; ++i) {
        AutoReplyRule rule;
        rule.reply = QStringLiteral("R%1").arg(i);
        if (i % 20 == 0) {
            rule.mode = MatchMode::regex;
            rule.match = QStringLiteral("^CMD%1 (\\d+)$").arg(i);
        } else if (i % 5 == 0) {
            rule.hexMatch = true;
            rule.mode = MatchMode::contains;
            rule.match = QStringLiteral("AA %1 ?? 0D").arg(i % 256, 2, 16, QLatin1Char('0'));
        } else if (i % 3 == 0) {
            rule.mode = MatchMode::startsWith;
            rule.match = QStringLiteral("QUERY-%1").arg(i);
        } else {
            rule.mode = MatchMode::contains;
            rule.match = QStringLiteral("EVENT-%1;").arg(i);
        }
        rules << rule;
    }
    return rules;
}

void benchRules()
{
    const QList<AutoReplyRule> rules = thousandRules();
    AutoReplyMatcher matcher;
    QList<QByteArray> frames;
    for (int i = 0; i < 100; ++i)
        frames << QByteArray("temperature=23.") + QByteArray::number(i) + " humidity=41 status=ok\r\n";
    constexpr int total = 100000;
    int answered = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < total; ++i)
        answered += matcher.answer(rules, frames.at(i % frames.size()), TextEncoding::utf8).has_value() ? 1 : 0;
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("auto-reply: 1000 rules, %d frames that match none (every rule tried): %.2f s, %.0f frames/s "
                "(%.1f x the 10,000/s asked for), %d answered\n",
                total, seconds, total / seconds, total / seconds / 10000.0, answered);
}

void benchExchanges()
{
    QTcpServer echo;
    echo.listen(QHostAddress::LocalHost);
    QObject::connect(&echo, &QTcpServer::newConnection, &echo, [&echo] {
        QTcpSocket *socket = echo.nextPendingConnection();
        // As a device answers: at once, not held back for the next ACK.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
    });
    AppState state;
    state.settings.app.autoSave = false;
    state.settings.receive.framing = Framing::lines;
    state.settings.autoReplies.clear();
    state.settings.channel = ChannelKind::tcpClient;
    state.settings.network.host = QStringLiteral("127.0.0.1");
    state.settings.network.port = echo.serverPort();
    state.toggleConnection();
    if (!QTest::qWaitFor([&] { return state.connected; }, 5000)) {
        std::printf("exchanges: the loopback echo peer was not reached\n");
        return;
    }
    constexpr int exchanges = 10000;
    SequenceStep set{StepKind::setVar};
    set.variable = QStringLiteral("n");
    SequenceStep add{StepKind::addVar};
    add.variable = QStringLiteral("n");
    add.value = 1;
    SequenceStep repeat{StepKind::repeat};
    repeat.target = 1;
    repeat.times = exchanges;
    const Sequence sequence{QStringLiteral("bench"),
                            {set, {StepKind::send, QStringLiteral("PING ${n}\\n")},
                             {StepKind::expect, QStringLiteral("PING ${n}\n"), false, MatchMode::equals, 5000},
                             add, repeat}};
    SequenceRunner &runner = state.sequenceRunner();
    QString summary;
    // A plain event loop, as the program runs: QTest's waits sleep between
    // their looks at the loop, which would be measured instead.
    QEventLoop loop;
    QObject::connect(&runner, &SequenceRunner::finished, &loop, [&](bool, const QString &text) {
        summary = text;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    runner.start(sequence);
    loop.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("sequence: %d send/expect exchanges with a loopback echo peer: %.2f s, %.0f exchanges/s, "
                "%d passed, %d failed\n%s\n",
                exchanges, seconds, exchanges / seconds, runner.passes(), runner.failures(), qPrintable(summary));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchRules();
    benchExchanges();
    return 0;
}
