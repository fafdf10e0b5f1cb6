#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

// A device at the far end of a loopback connection, answering each line
// (ended by CR LF) it receives: "AT" with "OK", "SLOW" with "OK" a moment
// later, "MUTE" with nothing, "ID=x" with "ACK x", anything else with itself.
class FakeDevice : public QObject {
public:
    static constexpr int slowAnswerMs = 200;

    explicit FakeDevice(QTcpSocket *socket) : QObject(socket), socket_(socket)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadable(); });
    }

    // The lines received so far, without their line ends.
    QStringList lines;

private:
    void onReadable()
    {
        pending_ += socket_->readAll();
        for (qsizetype end = pending_.indexOf("\r\n"); end >= 0; end = pending_.indexOf("\r\n")) {
            const QByteArray line = pending_.left(end);
            pending_.remove(0, end + 2);
            lines << QString::fromUtf8(line);
            answer(line);
        }
    }

    void answer(const QByteArray &line)
    {
        if (line == "AT")
            socket_->write("OK\r\n");
        else if (line == "SLOW")
            QTimer::singleShot(slowAnswerMs, this, [this] { socket_->write("OK\r\n"); });
        else if (line.startsWith("ID="))
            socket_->write("ACK " + line.sliced(3) + "\r\n");
        else if (line != "MUTE")
            socket_->write(line + "\r\n");
    }

    QTcpSocket *socket_;
    QByteArray pending_;
};
