#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class AppState;

// Turns the session's change announcements (one per received line in a flood)
// into at most one refresh of a view per frame.
class RefreshGate : public QObject {
    Q_OBJECT
public:
    static constexpr int frameMs = 16;

    // Calls `refresh` soon after each change of `state`, while `owner` lives.
    RefreshGate(AppState &state, QObject *owner, std::function<void()> refresh);

    // Asks for a refresh without a session change (for example after a resize).
    void request();

private:
    void run();

    std::function<void()> refresh_;
    QTimer timer_;
    QElapsedTimer sinceLast_;
};
