#include "session/app_state.h"

#include "transport/tcp_server_link.h"

QList<ClientInfo> AppState::clients() const
{
    if (const auto *server = qobject_cast<const TcpServerLink *>(link_))
        return server->clients();
    return {};
}

void AppState::disconnectClient(const QString &peer)
{
    auto *server = qobject_cast<TcpServerLink *>(link_);
    if (server && server->disconnectClient(peer))
        notifyListeners();
}

void AppState::keepDeparted(const ClientInfo &client)
{
    departedClients.prepend(client);
    if (departedClients.size() > maxDepartedClients)
        departedClients.removeLast();
}

void AppState::clearDepartedClients()
{
    departedClients.clear();
    notifyListeners();
}
