#include "session/reconnect_schedule.h"

#include <algorithm>

ReconnectSchedule::ReconnectSchedule(QObject *parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ReconnectSchedule::due);
}

void ReconnectSchedule::start()
{
    active_ = true;
    delayMs_ = firstDelayMs;
    timer_.start(delayMs_);
}

void ReconnectSchedule::stop()
{
    active_ = false;
    timer_.stop();
}

void ReconnectSchedule::tryLater()
{
    if (!active_)
        return;
    delayMs_ = std::min(delayMs_ * 2, maxDelayMs);
    timer_.start(delayMs_);
}

void ReconnectSchedule::tryNow()
{
    if (active_ && timer_.isActive())
        timer_.start(0);
}
