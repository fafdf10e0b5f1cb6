#pragma once

#include "config/stored_window.h"

#include <QList>
#include <QObject>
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

    // The bridges between sessions, by their places; each joins two sessions
    // of this workspace. config.xml keeps those between sessions it keeps. A
    // bridge follows its sessions when one before them goes, and goes with
    // either of them.
    const QList<StoredBridge> &bridges() const { return bridges_; }
    void setBridges(const QList<StoredBridge> &bridges);

Q_SIGNALS:
    // A session came, went or was renamed.
    void sessionsChanged();
    void currentChanged(int index);
    // `state` is about to go: whatever holds it lets go now.
    void sessionRemoving(AppState *state);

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

    std::vector<Entry> sessions_;
    QList<StoredBridge> bridges_;
    int current_ = 0;
    bool sharing_ = false;
};
