#pragma once

#include "config/stored_window.h"
#include "session/session_bridge.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class AppState;

// The sessions one window holds, one of them current. The first reads and
// saves config.xml, with every session's settings and name and the bridges
// between them; a further one starts from the current one's settings (not
// its link or log). What the window as a whole shows and keeps
// (settings.app: theme, language, log length, log files) is the same in all.
class Workspace : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSessions = StoredWindow::maxSessions;

    // Builds the first session, which reads config.xml, and the further
    // sessions and bridges the file holds.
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
    // The same for a session of this run only (one the command line asks
    // for): config.xml does not keep it, nor bridges to it, unless it comes
    // to be the first.
    AppState *addForThisRun();
    // Whether config.xml keeps the session.
    bool isKept(int index) const { return sessions_.at(index).kept; }
    // Ends a session: its link closes and it goes; the last one stays. When
    // the first goes, the next one saves config.xml from then on.
    void remove(int index);

    // Joins sessions `left` and `right`; none when they are the same or
    // already joined. A bridge goes with either of its sessions.
    SessionBridge *bridge(int left, int right, SessionBridge::Direction direction);
    // The bridges running now, oldest first.
    QList<SessionBridge *> bridges() const;
    // The bridge joining these two sessions (either way round), or none.
    SessionBridge *bridgeBetween(const AppState *one, const AppState *other) const;
    // The running bridges by their sessions' places, as config.xml keeps them.
    QList<StoredBridge> storedBridges() const;
    // Stops every bridge and starts these, each between two sessions of this workspace.
    void setBridges(const QList<StoredBridge> &bridges);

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
        bool kept = true;
    };
    AppState &adopt(std::unique_ptr<AppState> state, const QString &name, bool kept);
    AppState *addSession(bool kept);
    void shareWindowSettings(AppState &from);
    void ownConfig(AppState &first);
    // What config.xml gets: the sessions it keeps and the bridges between them.
    StoredWindow toStore() const;
    // config.xml no longer holds what the workspace holds.
    void touchConfig();
    SessionBridge *startBridge(int left, int right, SessionBridge::Direction direction);

    std::vector<Entry> sessions_;
    QList<QPointer<SessionBridge>> bridges_;
    int current_ = 0;
    bool sharing_ = false;
};
