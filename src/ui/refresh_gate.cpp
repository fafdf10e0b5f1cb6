#include "ui/refresh_gate.h"

#include "session/app_state.h"

RefreshGate::RefreshGate(AppState &state, QObject *owner, std::function<void()> refresh)
    : QObject(owner), refresh_(std::move(refresh))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RefreshGate::run);
    connect(&state, &AppState::changed, this, &RefreshGate::request);
}

void RefreshGate::request()
{
    ++changes_;
    if (timer_.isActive())
        return;
    const int interval = flooding_ ? floodFrameMs : frameMs;
    const qint64 since = sinceLast_.isValid() ? sinceLast_.elapsed() : interval;
    timer_.start(static_cast<int>(std::max<qint64>(0, interval - since)));
}

void RefreshGate::run()
{
    sinceLast_.start();
    flooding_ = changes_ >= floodChanges;
    changes_ = 0;
    refresh_();
}
