#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal pair: the slave's path is the "serial port" under test,
// the master is the device at the far end of the cable.
class PtyPair {
public:
    PtyPair()
    {
        char name[128] = {};
        int slave = -1;
        if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0)
            return;
        // The node stays while the master is open; the link opens its own.
        ::close(slave);
        path_ = QString::fromLocal8Bit(name);
        termios raw{};
        ::tcgetattr(master_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master_, TCSANOW, &raw);
    }
    ~PtyPair() { closeFarEnd(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return master_ >= 0; }
    QString path() const { return path_; }
    // The master's descriptor, for a peer that drives it on a thread of its own.
    int farEnd() const { return master_; }

    bool send(const QByteArray &bytes) const
    {
        return ::write(master_, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }

    // Everything the port sends until `count` bytes came or the time is up.
    QByteArray receive(qsizetype count, int timeoutMs = 5000) const
    {
        QByteArray got;
        const QDeadlineTimer deadline(timeoutMs);
        while (got.size() < count && !deadline.hasExpired()) {
            pollfd readable{master_, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(deadline.remainingTime())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
        return got;
    }

    // The line settings the port's user applied (the master reports the slave's).
    termios portSettings() const
    {
        termios settings{};
        ::tcgetattr(master_, &settings);
        return settings;
    }

    // The far end goes away, as an unplugged device would.
    void closeFarEnd()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    QString path_;
};
