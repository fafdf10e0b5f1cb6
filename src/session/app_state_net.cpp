#include "session/app_state.h"

#include "model/futures.h"

QFuture<void> AppState::refreshNetInfo()
{
    const QList<NetIface> found = interfaceProbe();
    return gatewayProbe()
        .then(this,
              [this, found](const std::optional<QString> &foundGateway) {
                  netIfaces = found;
                  gateway = foundGateway;
                  netLoaded = true;
                  // Seeds the network channels with this machine's likeliest
                  // LAN address; the user's own choices stay.
                  if (!found.isEmpty()) {
                      const QString &address = found.first().address;
                      if (settings.network.serverBind.isEmpty() || settings.network.serverBind == u"0.0.0.0")
                          settings.network.serverBind = address;
                      if (settings.network.localBind.isEmpty())
                          settings.network.localBind = address;
                      if (settings.network.udpGroup.isEmpty())
                          settings.network.udpGroup = QStringLiteral("239.255.0.1");
                  }
                  notifyListeners();
              })
        .onFailed(this, [] {});
}

QFuture<void> AppState::fetchPublicIp()
{
    if (publicIpLoading)
        return readyFuture();
    publicIpLoading = true;
    notifyListeners();
    return NetInfoService::publicIp().then(this, [this](const std::optional<QString> &answer) {
        publicIp = answer;
        publicIpLoading = false;
        if (!publicIp)
            addSys(tr("公网 IP 获取失败（无外网或被拦截）"));
        notifyListeners();
    });
}
