#include "session/workspace.h"

#include "session/app_state.h"

#include <QFileInfo>

Workspace::Workspace(QObject *parent) : QObject(parent)
{
    adopt(std::make_unique<AppState>());
}

Workspace::~Workspace()
{
    // Bridges first, while both their sessions are whole.
    for (const QPointer<SessionBridge> &bridge : std::as_const(bridges_))
        delete bridge.data();
    // Each session is disposed before any other goes, so that nothing one of
    // them announces on its way out reaches a session already gone.
    for (Entry &entry : sessions_)
        entry.state->dispose();
}

AppState &Workspace::adopt(std::unique_ptr<AppState> state)
{
    AppState &adopted = *state;
    sessions_.push_back({std::move(state), {}});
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
    if (count() >= maxSessions)
        return nullptr;
    AppState &added = adopt(std::make_unique<AppState>(currentSession().settings, nullptr));
    Q_EMIT sessionsChanged();
    setCurrent(count() - 1);
    return &added;
}

void Workspace::remove(int index)
{
    if (count() <= 1 || index < 0 || index >= count())
        return;
    AppState *going = sessions_[index].state.get();
    Q_EMIT sessionRemoving(going);
    going->dispose();
    std::unique_ptr<AppState> kept = std::move(sessions_[index].state);
    sessions_.erase(sessions_.begin() + index);
    const int wasCurrent = current_;
    if (current_ >= count() || current_ > index)
        current_ = std::max(0, current_ - 1);
    // The session's own events may still be queued: it goes once they have run.
    kept.release()->deleteLater();
    Q_EMIT sessionsChanged();
    if (wasCurrent == index || current_ != wasCurrent)
        Q_EMIT currentChanged(current_);
}

SessionBridge *Workspace::bridge(int left, int right, SessionBridge::Direction direction)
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
    for (Entry &entry : sessions_) {
        AppState &other = *entry.state;
        if (&other == &from || other.settings.app == from.settings.app)
            continue;
        other.setDark(from.settings.app.dark);
        other.settings.app = from.settings.app;
        other.notifyListeners();
    }
    // config.xml is written by the first session, with every session's settings.
    if (&from != sessions_.front().state.get())
        sessions_.front().state->touch();
    sharing_ = false;
}
