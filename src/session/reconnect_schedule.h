#pragma once

#include <QObject>
#include <QTimer>

// When to try a lost link again: soon at first, then twice as long after each
// failed try, never longer than maxDelayMs.
class ReconnectSchedule : public QObject {
    Q_OBJECT
public:
    static constexpr int firstDelayMs = 250;
    static constexpr int maxDelayMs = 5000;

    explicit ReconnectSchedule(QObject *parent = nullptr);

    void start();
    void stop();
    bool active() const { return active_; }
    // The last try failed: the next one waits longer.
    void tryLater();
    // Something changed that may let a try succeed (a port appeared).
    void tryNow();
    int nextDelayMs() const { return delayMs_; }

Q_SIGNALS:
    void due();

private:
    QTimer timer_;
    int delayMs_ = firstDelayMs;
    bool active_ = false;
};
