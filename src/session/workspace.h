#pragma once

#include "session/session_bridge.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class AppState;

// The sessions one window holds, one of them current. The first reads and
// saves config.xml; a further one starts from the current one's settings
// (not its link or log). What the window as a whole shows and keeps
// (settings.app: theme, language, log length, log files) is the same in all.
class Workspace : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSessions = 8;

    // Builds the first session, which reads config.xml.
    explicit Workspace(QObject *parent = nullptr);
    ~Workspace() override;

    int count() const { return static_cast<int>(sessions_.size()); }
    AppState &session(int index) const { return *sessions_.at(index).state; }
    // -1 when `state` is not one of these sessions.
    int indexOf(const AppState *state) const;
    int current() const { return current_; }
    AppState &currentSession() const { return session(current_); }
    void setCurrent(int index);
    // The next (step 1) or previous (step -1) session, round the end.
    void stepCurrent(int step);

    // The name the user gave, or one made from the channel ("ttyUSB0 115200").
    QString name(int index) const;
    // An empty or blank name goes back to the one made from the channel.
    void rename(int index, const QString &name);
    static QString channelName(const AppState &state);

    // Adds a session after the last and makes it current; none when full.
    AppState *add();
    // Ends a session: its link closes and it goes (a bridge to it stops and
    // says so); the last one stays.
    void remove(int index);

    // Joins sessions `left` and `right`; none when they are the same or
    // already joined.
    SessionBridge *bridge(int left, int right, SessionBridge::Direction direction);
    // The bridges running now, oldest first.
    QList<SessionBridge *> bridges() const;
    // The bridge joining these two sessions (either way round), or none.
    SessionBridge *bridgeBetween(const AppState *one, const AppState *other) const;

Q_SIGNALS:
    // A session came, went or was renamed.
    void sessionsChanged();
    void currentChanged(int index);
    // `state` is about to go: whatever holds it lets go now.
    void sessionRemoving(AppState *state);
    // A bridge started or ended.
    void bridgesChanged();

private:
    struct Entry {
        std::unique_ptr<AppState> state;
        QString name;
    };
    AppState &adopt(std::unique_ptr<AppState> state);
    void shareWindowSettings(AppState &from);

    std::vector<Entry> sessions_;
    QList<QPointer<SessionBridge>> bridges_;
    int current_ = 0;
    bool sharing_ = false;
};
