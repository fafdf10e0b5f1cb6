#include "session/workspace.h"

#include "session/app_state.h"

#include <QFileInfo>

Workspace::Workspace(QObject *parent) : QObject(parent)
{
    auto first = std::make_unique<AppState>();
    const StoredWindow stored = first->loadedWindow();
    adopt(std::move(first), stored.sessions.first().name, true);
    for (const StoredSession &further : stored.sessions.sliced(1))
        adopt(std::make_unique<AppState>(further.settings, nullptr), further.name, true);
    for (const StoredBridge &bridge : stored.bridges)
        startBridge(bridge.from, bridge.to, bridge.direction);
    ownConfig(session(0));
}

Workspace::~Workspace()
{
    // Bridges first, while both their sessions are whole; the window is going,
    // so nothing is saved for them.
    for (const QPointer<SessionBridge> &bridge : std::exchange(bridges_, {})) {
        if (bridge)
            bridge->disconnect(this);
        delete bridge.data();
    }
    // Each session is disposed before any other goes, so that nothing one of
    // them announces on its way out reaches a session already gone, nor asks
    // for its name here.
    for (Entry &entry : sessions_)
        entry.state->nameInWindow = nullptr;
    for (Entry &entry : sessions_)
        entry.state->dispose();
}

AppState &Workspace::adopt(std::unique_ptr<AppState> state, const QString &name, bool kept)
{
    AppState &adopted = *state;
    sessions_.push_back({std::move(state), name.trimmed(), kept});
    adopted.nameInWindow = [this, &adopted] { return this->name(indexOf(&adopted)); };
    connect(&adopted, &AppState::touched, this, [this, &adopted] { shareWindowSettings(adopted); });
    connect(&adopted, &AppState::saveRequested, this, [this] { sessions_.front().state->saveConfig(); });
    connect(&adopted, &AppState::configSaved, this, [this, &adopted] {
        for (Entry &entry : sessions_) {
            if (entry.state.get() != &adopted && std::exchange(entry.state->dirty, false))
                entry.state->notifyListeners();
        }
    });
    return adopted;
}

void Workspace::ownConfig(AppState &first)
{
    first.windowToSave = [this] { return toStore(); };
}

StoredWindow Workspace::toStore() const
{
    StoredWindow window;
    QList<int> placeOf(count(), -1);
    for (int i = 0; i < count(); ++i) {
        const Entry &entry = sessions_[i];
        if (!entry.kept)
            continue;
        placeOf[i] = static_cast<int>(window.sessions.size());
        window.sessions.append({entry.name, entry.state->settingsToSave()});
    }
    for (const StoredBridge &bridge : storedBridges()) {
        const int from = placeOf.value(bridge.from, -1);
        const int to = placeOf.value(bridge.to, -1);
        if (from >= 0 && to >= 0)
            window.bridges.append({from, to, bridge.direction});
    }
    return window;
}

void Workspace::touchConfig()
{
    sessions_.front().state->touch();
}

int Workspace::indexOf(const AppState *state) const
{
    for (int i = 0; i < count(); ++i) {
        if (sessions_[i].state.get() == state)
            return i;
    }
    return -1;
}

void Workspace::setCurrent(int index)
{
    if (index < 0 || index >= count() || index == current_)
        return;
    current_ = index;
    Q_EMIT currentChanged(current_);
}

void Workspace::stepCurrent(int step)
{
    setCurrent(((current_ + step) % count() + count()) % count());
}

QString Workspace::name(int index) const
{
    const Entry &entry = sessions_.at(index);
    return entry.name.isEmpty() ? channelName(*entry.state) : entry.name;
}

void Workspace::rename(int index, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (sessions_.at(index).name == trimmed)
        return;
    sessions_[index].name = trimmed;
    Q_EMIT sessionsChanged();
    if (sessions_[index].kept)
        touchConfig();
}

QString Workspace::channelName(const AppState &state)
{
    const Settings &settings = state.settings;
    const Settings::Network &net = settings.network;
    switch (settings.channel) {
    case ChannelKind::serial: {
        const QString port = settings.serialChoice.selectedPort;
        if (port.isEmpty())
            return tr("串口");
        return QFileInfo(port).fileName() + u' ' + QString::number(settings.serial.baud);
    }
    case ChannelKind::tcpClient:
        return net.host + u':' + QString::number(net.port);
    case ChannelKind::tcpServer:
        return tr("TCP 服务器 :%1").arg(net.serverPort);
    case ChannelKind::udp:
        return tr("UDP :%1").arg(net.udpLocalPort);
    case ChannelKind::ble:
        return state.selectedDevice ? state.selectedDevice->name : tr("BLE");
    }
    return {};
}

AppState *Workspace::add()
{
    return addSession(true);
}

AppState *Workspace::addForThisRun()
{
    return addSession(false);
}

AppState *Workspace::addSession(bool kept)
{
    if (count() >= maxSessions)
        return nullptr;
    AppState &added = adopt(std::make_unique<AppState>(currentSession().settings, nullptr), {}, kept);
    Q_EMIT sessionsChanged();
    setCurrent(count() - 1);
    if (kept)
        touchConfig();
    return &added;
}

void Workspace::setBridges(const QList<StoredBridge> &bridges)
{
    if (bridges == storedBridges())
        return;
    for (SessionBridge *running : this->bridges())
        running->stop();
    for (const StoredBridge &bridge : bridges)
        startBridge(bridge.from, bridge.to, bridge.direction);
    touchConfig();
}

QList<StoredBridge> Workspace::storedBridges() const
{
    QList<StoredBridge> stored;
    for (SessionBridge *bridge : bridges()) {
        const int from = indexOf(bridge->left());
        const int to = indexOf(bridge->right());
        if (from >= 0 && to >= 0)
            stored.append({from, to, bridge->direction()});
    }
    return stored;
}

void Workspace::remove(int index)
{
    if (count() <= 1 || index < 0 || index >= count())
        return;
    AppState *going = sessions_[index].state.get();
    const bool wasKept = sessions_[index].kept;
    Q_EMIT sessionRemoving(going);
    if (index == 0) {
        Entry &next = sessions_[1];
        next.state->takeConfigFrom(*going);
        next.kept = true;
        ownConfig(*next.state);
    }
    going->nameInWindow = nullptr;
    going->dispose();
    std::unique_ptr<AppState> gone = std::move(sessions_[index].state);
    sessions_.erase(sessions_.begin() + index);
    const int wasCurrent = current_;
    if (current_ >= count() || current_ > index)
        current_ = std::max(0, current_ - 1);
    // The session's own events may still be queued: it goes once they have run.
    gone.release()->deleteLater();
    Q_EMIT sessionsChanged();
    if (wasCurrent == index || current_ != wasCurrent)
        Q_EMIT currentChanged(current_);
    if (wasKept)
        touchConfig();
}

SessionBridge *Workspace::bridge(int left, int right, SessionBridge::Direction direction)
{
    SessionBridge *started = startBridge(left, right, direction);
    if (started)
        touchConfig();
    return started;
}

SessionBridge *Workspace::startBridge(int left, int right, SessionBridge::Direction direction)
{
    if (left == right || left < 0 || right < 0 || left >= count() || right >= count())
        return nullptr;
    AppState &one = session(left);
    AppState &other = session(right);
    if (bridgeBetween(&one, &other))
        return nullptr;
    auto *bridge = new SessionBridge(one, other, direction, this);
    // A stopped bridge (by the user, or because a session went) is let go.
    connect(bridge, &SessionBridge::stopped, this, [this, bridge] {
        bridges_.removeAll(bridge);
        bridge->deleteLater();
        Q_EMIT bridgesChanged();
        touchConfig();
    });
    bridges_ << bridge;
    Q_EMIT bridgesChanged();
    return bridge;
}

QList<SessionBridge *> Workspace::bridges() const
{
    QList<SessionBridge *> running;
    for (const QPointer<SessionBridge> &bridge : bridges_) {
        if (bridge)
            running << bridge.data();
    }
    return running;
}

SessionBridge *Workspace::bridgeBetween(const AppState *one, const AppState *other) const
{
    for (SessionBridge *bridge : bridges()) {
        if ((bridge->left() == one && bridge->right() == other) || (bridge->left() == other && bridge->right() == one))
            return bridge;
    }
    return nullptr;
}

void Workspace::shareWindowSettings(AppState &from)
{
    if (sharing_)
        return;
    sharing_ = true;
    bool shared = false;
    for (Entry &entry : sessions_) {
        AppState &other = *entry.state;
        if (&other == &from || other.settings.app == from.settings.app)
            continue;
        other.setDark(from.settings.app.dark);
        other.settings.app = from.settings.app;
        other.notifyListeners();
        shared = true;
    }
    // config.xml is written by the first session, with the settings of every
    // session it keeps and the window's own.
    const int index = indexOf(&from);
    if (index > 0 && (sessions_[index].kept || shared))
        touchConfig();
    sharing_ = false;
}
