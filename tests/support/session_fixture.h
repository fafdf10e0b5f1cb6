#pragma once

#include "config/config_file.h"
#include "session/app_state.h"

#include <QFile>
#include <QString>

#include <algorithm>

// Texts of the session's lines in direction `dir`, oldest first.
inline QStringList textsOf(const AppState &state, LogDir dir)
{
    QStringList texts;
    for (const LogLine &line : state.logs) {
        if (line.dir == dir && line.text)
            texts << *line.text;
    }
    return texts;
}

inline QStringList sysTexts(const AppState &state)
{
    return textsOf(state, LogDir::sys);
}

inline QStringList errTexts(const AppState &state)
{
    return textsOf(state, LogDir::err);
}

inline bool hasSysLine(const AppState &state, const QString &text)
{
    return sysTexts(state).contains(text);
}

inline bool hasSysLineStartingWith(const AppState &state, const QString &prefix)
{
    const QStringList texts = sysTexts(state);
    return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(prefix); });
}

// The session's port scans find `ports`, never the ports of this machine
// (which a test must not open).
inline void scanFinds(AppState &state, const QList<SerialPortInfo> &ports = {})
{
    state.portScan = [ports] { return QtFuture::makeReadyFuture(PortScanResult{ports, {}}); };
}

// A session pointed at a loopback TCP peer, never at the default host.
inline void useTcpClient(AppState &state, quint16 port)
{
    state.settings.channel = ChannelKind::tcpClient;
    state.settings.network.host = QStringLiteral("127.0.0.1");
    state.settings.network.port = port;
}

// A session saves its settings 900 ms after a change and the next session
// reads them back: test functions call this from init() so that none starts
// with what an earlier one saved.
inline void forgetSavedConfig()
{
    QFile::remove(ConfigStore::defaultPath());
}
