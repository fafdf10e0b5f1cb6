#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class AppState;

// Turns the session's change announcements (one per received line in a flood)
// into at most one refresh of a view per frame. While changes keep coming
// faster than that, the view refreshes less often: nobody reads a flood at
// sixty frames a second, and the time goes to taking the data in instead.
class RefreshGate : public QObject {
    Q_OBJECT
public:
    static constexpr int frameMs = 16;
    static constexpr int floodFrameMs = 100;
    // A refresh that took in this many changes or more was part of a flood.
    static constexpr int floodChanges = 3;

    // Calls `refresh` soon after each change of `state`, while `owner` lives.
    RefreshGate(AppState &state, QObject *owner, std::function<void()> refresh);

    // Asks for a refresh without a session change (for example after a resize).
    void request();
    // True while a refresh has been asked for and has not run yet.
    bool pending() const { return timer_.isActive(); }

private:
    void run();

    std::function<void()> refresh_;
    QTimer timer_;
    QElapsedTimer sinceLast_;
    int changes_ = 0;
    bool flooding_ = false;
};
