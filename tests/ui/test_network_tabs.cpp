// The TCP client, TCP server and UDP tabs: each shows the session's values and
// writes edits back, and the server tab lists the real clients of a loopback
// server, narrows writes to the chosen one and drops the one asked to go.
#include "support/refresh_wait.h"
#include "support/number_entry.h"
#include "support/ui_session.h"

#include "transport/tcp_server_link.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/key_val.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/left_panel.h"
#include "ui/local_net_card.h"
#include "ui/tabs/client_list.h"
#include "ui/tabs/tcp_client_tab.h"
#include "ui/tabs/tcp_server_tab.h"
#include "ui/tabs/udp_tab.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

namespace {

void typeInto(QLineEdit *editor, const QString &text)
{
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A session with its TCP server open on a loopback port the system chose.
struct OpenServer {
    UiSession session;

    OpenServer()
    {
        AppState &state = session.state;
        state.settings.channel = ChannelKind::tcpServer;
        state.settings.network.serverBind = QStringLiteral("127.0.0.1");
        state.settings.network.serverPort = 0;
        state.toggleConnection();
        QVERIFY(QTest::qWaitFor([&state] { return state.connected; }, 5000));
    }
    AppState &state() { return session.state; }
    quint16 port() const { return qobject_cast<TcpServerLink *>(session.state.link())->boundPort(); }

    // A client connected to the server and listed by it.
    std::unique_ptr<QTcpSocket> connectClient()
    {
        auto client = std::make_unique<QTcpSocket>();
        const qsizetype before = session.state.clients().size();
        client->connectToHost(QHostAddress::LocalHost, port());
        if (!client->waitForConnected(5000))
            return nullptr;
        if (!QTest::qWaitFor([&] { return session.state.clients().size() == before + 1; }, 5000))
            return nullptr;
        return client;
    }
    QString peerOf(const QTcpSocket &client) const
    {
        return QStringLiteral("127.0.0.1:%1").arg(client.localPort());
    }
};

// The server tab shown over an open server with two clients, oldest first.
struct ServerTabWithClients : OpenServer {
    TcpServerTab *tab;
    ThemedWindow window;
    std::unique_ptr<QTcpSocket> first;
    std::unique_ptr<QTcpSocket> second;
    QString firstPeer;
    QString secondPeer;

    ServerTabWithClients() : tab(new TcpServerTab(state())), window(state(), tab)
    {
        first = connectClient();
        second = connectClient();
        QVERIFY(first && second);
        firstPeer = peerOf(*first);
        secondPeer = peerOf(*second);
    }
};

} // namespace

class TestNetworkTabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { keepPublicIpOnLoopback(); }
    void init() { forgetSavedConfig(); }

    // --- TCP client ----------------------------------------------------------

    void clientTabShowsTheSession()
    {
        UiSession session;
        AppState &state = session.state;
        state.settings.network.host = u"10.1.2.3"_qs;
        state.settings.network.port = 502;
        state.settings.network.timeoutMs = 3000;
        state.settings.network.heartbeatMs = 15000;
        state.txBytes = 12;
        state.rxBytes = 345;
        auto *tab = new TcpClientTab(state);
        ThemedWindow window(state, tab);
        QCOMPARE(tab->hostInput()->text(), u"10.1.2.3"_qs);
        QCOMPARE(tab->portBox()->editor()->text(), u"502"_qs);
        QCOMPARE(tab->timeoutBox()->editor()->text(), u"3000"_qs);
        QCOMPARE(tab->statusRow(u"连接状态"_qs)->value(), u"未连接"_qs);
        QCOMPARE(tab->statusRow(u"连接状态"_qs)->valueTone(), &Pal::textDim);
        QCOMPARE(tab->statusRow(u"远端"_qs)->value(), u"10.1.2.3:502"_qs);
        QCOMPARE(tab->statusRow(u"收发"_qs)->value(), u"TX 12 B / RX 345 B"_qs);
        QVERIFY(tab->netCard()->isVisible());
        QVERIFY(!state.dirty);
    }

    void clientTabEditsAreStored()
    {
        UiSession session;
        AppState &state = session.state;
        auto *tab = new TcpClientTab(state);
        ThemedWindow window(state, tab);

        typeInto(tab->hostInput()->editor(), u"device.local"_qs);
        QCOMPARE(state.settings.network.host, u"device.local"_qs);
        QVERIFY(state.dirty);
        QVERIFY(state.autoSaveTimer().isActive());

        enterNumber(tab->portBox(), u"70000"_qs);
        QCOMPARE(state.settings.network.port, 65535);
        enterNumber(tab->timeoutBox(), u"1500"_qs);
        QCOMPARE(state.settings.network.timeoutMs, 1500);
        enterNumber(tab->timeoutBox(), u"900000"_qs);
        QCOMPARE(state.settings.network.timeoutMs, 600000);
        QTRY_COMPARE(tab->statusRow(u"远端"_qs)->value(), u"device.local:65535"_qs);
        QTRY_COMPARE(tab->portBox()->editor()->text(), u"65535"_qs);
    }

    void heartbeatIntervalShowsOnlyWhileOn()
    {
        UiSession session;
        AppState &state = session.state;
        state.settings.network.heartbeatMs = 4000;
        auto *tab = new TcpClientTab(state);
        ThemedWindow window(state, tab);
        QVERIFY(!tab->heartbeatSwitch()->isChecked());
        QVERIFY(!tab->showsHeartbeatInterval());

        QTest::mouseClick(tab->heartbeatSwitch(), Qt::LeftButton);
        QVERIFY(state.settings.network.heartbeat);
        QVERIFY(state.dirty);
        QTRY_VERIFY(tab->showsHeartbeatInterval());
        QVERIFY(tab->heartbeatBox()->isVisible());
        QCOMPARE(tab->heartbeatBox()->editor()->text(), u"4000"_qs);
        enterNumber(tab->heartbeatBox(), u"2500"_qs);
        QCOMPARE(state.settings.network.heartbeatMs, 2500);

        QTest::mouseClick(tab->heartbeatSwitch(), Qt::LeftButton);
        QVERIFY(!state.settings.network.heartbeat);
        QTRY_VERIFY(!tab->showsHeartbeatInterval());
        QCOMPARE(state.settings.network.heartbeatMs, 2500);
    }

    void localBindStartsEmptyAndIsStoredUnmarked()
    {
        UiSession session;
        AppState &state = session.state;
        state.settings.channel = ChannelKind::tcpClient;
        auto *panel = new LeftPanel(state);
        ThemedWindow window(state, panel, {360, 900});
        // The start-up refresh seeded the stored bind address; the field does not show it.
        QTRY_COMPARE(state.settings.network.localBind, u"192.168.1.20"_qs);
        auto *tab = qobject_cast<TcpClientTab *>(panel->tab());
        QVERIFY(tab);
        QLineEdit *field = tab->localBindField();
        QCOMPARE(field->text(), QString());
        QCOMPARE(field->placeholderText(), u"可选，留空自动"_qs);
        QCOMPARE(field->height(), 30);

        typeInto(field, u"10.0.0.9"_qs);
        QCOMPARE(state.settings.network.localBind, u"10.0.0.9"_qs);
        QVERIFY(!state.dirty);

        // Built anew after a channel switch, it is empty again.
        state.setChannel(ChannelKind::udp);
        QTRY_COMPARE(panel->tabKind(), ChannelKind::udp);
        state.setChannel(ChannelKind::tcpClient);
        QTRY_COMPARE(panel->tabKind(), ChannelKind::tcpClient);
        QCOMPARE(qobject_cast<TcpClientTab *>(panel->tab())->localBindField()->text(), QString());
        QCOMPARE(state.settings.network.localBind, u"10.0.0.9"_qs);
    }

    void clientStatusFollowsTheConnection()
    {
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        UiSession session;
        AppState &state = session.state;
        useTcpClient(state, peer.serverPort());
        auto *tab = new TcpClientTab(state);
        ThemedWindow window(state, tab);
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        KeyVal *status = tab->statusRow(u"连接状态"_qs);
        QTRY_COMPARE(status->value(), u"已打开"_qs);
        QCOMPARE(status->valueTone(), &Pal::ok);
        state.closeLink();
        QTRY_COMPARE(status->value(), u"未连接"_qs);
        QCOMPARE(status->valueTone(), &Pal::textDim);
    }

    void typingSurvivesChangeAnnouncements()
    {
        UiSession session;
        AppState &state = session.state;
        auto *tab = new TcpClientTab(state);
        ThemedWindow window(state, tab);
        QLineEdit *host = tab->hostInput()->editor();
        host->setFocus();
        typeInto(host, u"10.0.0."_qs);
        // The statistics tick and log lines announce changes while the user types.
        for (int i = 0; i < 5; ++i) {
            state.rxBytes += 10;
            state.notifyListeners();
            QTest::qWait(20);
        }
        QTRY_COMPARE(tab->statusRow(u"收发"_qs)->value(), u"TX 0 B / RX 50 B"_qs);
        QCOMPARE(host->text(), u"10.0.0."_qs);
        QCOMPARE(host->cursorPosition(), 7);
        QVERIFY(host->hasFocus());
        QTest::keyClicks(host, u"7"_qs);
        QCOMPARE(state.settings.network.host, u"10.0.0.7"_qs);
    }

    // --- TCP server ----------------------------------------------------------

    void serverTabWithoutAServer()
    {
        UiSession session;
        AppState &state = session.state;
        state.settings.network.serverBind = u"0.0.0.0"_qs;
        state.settings.network.serverPort = 8080;
        auto *tab = new TcpServerTab(state);
        ThemedWindow window(state, tab);
        QCOMPARE(tab->countText(), u"0 个"_qs);
        QVERIFY(tab->clientRows().isEmpty());
        QCOMPARE(itemTexts(tab->targetBox()), QStringList{u"全部客户端（广播）"_qs});
        QCOMPARE(tab->targetBox()->currentData().toString(), u"ALL"_qs);
        QCOMPARE(tab->portBox()->editor()->text(), u"8080"_qs);
        QVERIFY(tab->autoAcceptSwitch()->isChecked());
        QVERIFY(tab->prefixChip()->isSelected());
        QCOMPARE(tab->prefixChip()->label(), u"RX 行显示来源前缀"_qs);
        // The start-up refresh keeps the wildcard: the server listens on every address.
        QTRY_VERIFY(state.netLoaded);
        QTest::qWait(50); // the tab's refresh after the announcement
        QCOMPARE(state.settings.network.serverBind, u"0.0.0.0"_qs);
        QCOMPARE(tab->bindInput()->text(), u"0.0.0.0"_qs);
    }

    void serverTabEditsAreStored()
    {
        UiSession session;
        AppState &state = session.state;
        auto *tab = new TcpServerTab(state);
        ThemedWindow window(state, tab);
        settleRefreshes();

        typeInto(tab->bindInput()->editor(), u"127.0.0.1"_qs);
        QCOMPARE(state.settings.network.serverBind, u"127.0.0.1"_qs);
        QVERIFY(state.dirty);
        enterNumber(tab->portBox(), u"9100"_qs);
        QCOMPARE(state.settings.network.serverPort, 9100);
        QTest::mouseClick(tab->autoAcceptSwitch(), Qt::LeftButton);
        QVERIFY(!state.settings.network.serverAutoAccept);
        QTest::mouseClick(tab->prefixChip(), Qt::LeftButton);
        QVERIFY(!state.settings.app.showSourcePrefix);
        QTRY_VERIFY(!tab->prefixChip()->isSelected());
        QVERIFY(!tab->autoAcceptSwitch()->isChecked());
    }

    void serverTabListsRealClients()
    {
        ServerTabWithClients server;
        TcpServerTab *tab = server.tab;
        const QString &firstPeer = server.firstPeer;
        const QString &secondPeer = server.secondPeer;

        server.first->write("0123456789");
        QTRY_COMPARE(server.state().clients().first().rxBytes, 10);
        QTRY_COMPARE(tab->countText(), u"2 个"_qs);
        const QList<QStringList> rows = tab->clientRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).at(0), firstPeer);
        QCOMPARE(rows.at(1).at(0), secondPeer);
        const QString since = server.state().clients().first().since.toString(u"HH:mm:ss"_qs);
        QTRY_COMPARE(tab->clientRows().at(0).at(1), since + u" 连接 · RX 10 / TX 0"_qs);
        QVERIFY(tab->clientList()->closeRectOf(firstPeer).isValid());
        QCOMPARE(itemTexts(tab->targetBox()),
                 (QStringList{u"全部客户端（广播）"_qs, firstPeer, secondPeer}));
        QCOMPARE(tab->targetBox()->itemData(1).toString(), firstPeer);
    }

    void sendTargetNarrowsWrites()
    {
        ServerTabWithClients server;
        TcpServerTab *tab = server.tab;
        QTcpSocket *first = server.first.get();
        QTcpSocket *second = server.second.get();
        QTRY_COMPARE(tab->targetBox()->count(), 3);

        // The second client only.
        Q_EMIT tab->targetBox()->activated(2);
        QCOMPARE(server.state().settings.network.serverTarget, server.secondPeer);
        QVERIFY(server.state().dirty);
        server.state().sendNow(u"to-second"_qs);
        QTRY_COMPARE(second->bytesAvailable(), 9);
        QCOMPARE(second->readAll(), QByteArray("to-second"));
        QTest::qWait(100);
        QCOMPARE(first->bytesAvailable(), 0);
        QTRY_COMPARE(tab->clientRows().at(1).at(1).endsWith(u"TX 9"_qs), true);

        // Everyone again.
        Q_EMIT tab->targetBox()->activated(0);
        QCOMPARE(server.state().settings.network.serverTarget, u"ALL"_qs);
        server.state().sendNow(u"all"_qs);
        QTRY_COMPARE(first->bytesAvailable(), 3);
        QTRY_COMPARE(second->bytesAvailable(), 3);
    }

    void listFollowsChurnExactly()
    {
        OpenServer server;
        auto *tab = new TcpServerTab(server.state());
        ThemedWindow window(server.state(), tab);
        // Nothing but the clients' coming and going may refresh the tab: the
        // once-a-second counters tick is cut off.
        QObject::disconnect(&server.state().statsTimer(), nullptr, nullptr, nullptr);
        const auto connectedPeers = [&](const std::vector<std::unique_ptr<QTcpSocket>> &clients) {
            QStringList peers;
            for (const auto &client : clients) {
                if (client)
                    peers << server.peerOf(*client);
            }
            return peers;
        };
        // The connected clients' rows; those that left follow them.
        const auto shownPeers = [tab] {
            QStringList peers;
            const QList<QStringList> rows = tab->clientRows();
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (!tab->clientList()->isDeparted(i))
                    peers << rows.at(i).first();
            }
            return peers;
        };
        const auto targetPeers = [tab] {
            QStringList peers = itemTexts(tab->targetBox());
            peers.removeFirst();
            return peers;
        };

        std::vector<std::unique_ptr<QTcpSocket>> clients;
        int left = 0;
        for (int round = 0; round < 3; ++round) {
            // Many come at once, then every other one leaves while more come.
            for (int i = 0; i < 12; ++i) {
                auto client = std::make_unique<QTcpSocket>();
                client->connectToHost(QHostAddress::LocalHost, server.port());
                QVERIFY(client->waitForConnected(5000));
                clients.push_back(std::move(client));
            }
            for (std::size_t i = 0; i < clients.size(); i += 2) {
                if (clients[i]) {
                    clients[i]->abort();
                    clients[i].reset();
                    ++left;
                }
            }
            const QStringList expected = connectedPeers(clients);
            QTRY_COMPARE(shownPeers(), expected);
            QCOMPARE(tab->clientRows().size(), expected.size() + left);
            QCOMPARE(tab->countText(), QString::number(expected.size()) + u" 个"_qs);
            QCOMPARE(targetPeers(), expected);
        }
        clients.clear();
        QTRY_VERIFY(shownPeers().isEmpty());
        QCOMPARE(tab->countText(), u"0 个"_qs);
        QCOMPARE(targetPeers(), QStringList{});
        QTest::mouseClick(tab->clearDepartedAction(), Qt::LeftButton);
        QTRY_VERIFY(tab->clientRows().isEmpty());
        QCOMPARE(tab->clientList()->sizeHint().height(), 0);
    }

    void aTargetNoLongerConnectedIsShownAsGone()
    {
        OpenServer server;
        server.state().settings.network.serverTarget = u"127.0.0.1:1"_qs;
        auto *tab = new TcpServerTab(server.state());
        ThemedWindow window(server.state(), tab);
        auto client = server.connectClient();
        QVERIFY(client);
        QTRY_COMPARE(tab->targetBox()->count(), 3);
        QCOMPARE(tab->targetBox()->currentIndex(), 2);
        QCOMPARE(tab->targetBox()->currentText(), u"127.0.0.1:1（已断开）"_qs);

        // Choosing everyone again drops the gone entry.
        Q_EMIT tab->targetBox()->activated(0);
        QTRY_COMPARE(tab->targetBox()->count(), 2);
        QCOMPARE(tab->targetBox()->currentIndex(), 0);
    }

    void closeButtonDropsThatClient()
    {
        ServerTabWithClients server;
        TcpServerTab *tab = server.tab;
        QTcpSocket *first = server.first.get();
        QTcpSocket *second = server.second.get();
        const QString &firstPeer = server.firstPeer;
        const QString &secondPeer = server.secondPeer;
        ClientList *list = tab->clientList();
        QTRY_VERIFY(list->closeRectOf(firstPeer).isValid());

        // A press beside the button drops nobody.
        QTest::mouseClick(list, Qt::LeftButton, {}, list->closeRectOf(firstPeer).center() - QPoint(40, 0));
        QTest::mouseClick(list, Qt::LeftButton, {}, list->closeRectOf(firstPeer).center());
        QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(second->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(server.state().clients().size(), 1);
        QTRY_COMPARE(tab->countText(), u"1 个"_qs);
        QCOMPARE(tab->clientRows().first().first(), secondPeer);
        QCOMPARE(itemTexts(tab->targetBox()), (QStringList{u"全部客户端（广播）"_qs, secondPeer}));
        QVERIFY(server.state().connected); // the server itself stays open
    }

    void departedClientsKeepTheirRowsUntilCleared()
    {
        ServerTabWithClients server;
        TcpServerTab *tab = server.tab;
        ClientList *list = tab->clientList();
        server.first->write("0123456789");
        QTRY_COMPARE(server.state().clients().first().rxBytes, 10);
        QVERIFY(tab->clearDepartedAction()->isHidden());

        // The first leaves: its row stays, greyed, below the connected one,
        // with the counters it ended with and no button to drop it.
        server.first->abort();
        QTRY_COMPARE(server.state().clients().size(), 1);
        QTRY_COMPARE(tab->clientRows().size(), 2);
        QCOMPARE(tab->countText(), u"1 个"_qs);
        QCOMPARE(tab->clientRows().at(0).at(0), server.secondPeer);
        QVERIFY(!list->isDeparted(0));
        QCOMPARE(tab->clientRows().at(1).at(0), server.firstPeer);
        QVERIFY(list->isDeparted(1));
        QVERIFY(tab->clientRows().at(1).at(1).endsWith(u" 连接 · RX 10 / TX 0"_qs));
        QVERIFY(!list->closeRectOf(server.firstPeer).isValid());
        QCOMPARE(itemTexts(tab->targetBox()), (QStringList{u"全部客户端（广播）"_qs, server.secondPeer}));

        // Closing the server lets the other go too; both rows stay, newest first.
        server.state().toggleConnection();
        QTRY_VERIFY(!server.state().connected);
        QTRY_VERIFY(list->isDeparted(0));
        QCOMPARE(tab->clientRows().size(), 2);
        QCOMPARE(tab->clientRows().at(0).at(0), server.secondPeer);
        QVERIFY(list->isDeparted(1));
        QCOMPARE(tab->countText(), u"0 个"_qs);

        // Until the user clears them.
        QTRY_VERIFY(tab->clearDepartedAction()->isVisible());
        QTest::mouseClick(tab->clearDepartedAction(), Qt::LeftButton);
        QTRY_VERIFY(tab->clientRows().isEmpty());
        QVERIFY(server.state().departedClients.isEmpty());
        QTRY_VERIFY(tab->clearDepartedAction()->isHidden());
    }

    // --- UDP -----------------------------------------------------------------

    void udpLocalPortStatus_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0 is random") << u"0"_qs << u"随机"_qs;
        QTest::newRow("00 as typed") << u"00"_qs << u"00"_qs;
        QTest::newRow("a port") << u"9001"_qs << u"9001"_qs;
        QTest::newRow("empty") << QString() << QString();
    }

    void udpLocalPortStatus()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        UiSession session;
        session.state.settings.network.udpLocalPort = stored;
        auto *tab = new UdpTab(session.state);
        ThemedWindow window(session.state, tab);
        QCOMPARE(tab->statusRow(u"本地端口"_qs)->value(), shown);
        QCOMPARE(tab->localPortInput()->text(), stored);
    }

    void udpTabShowsAndStoresItsFields()
    {
        UiSession session;
        AppState &state = session.state;
        auto *tab = new UdpTab(state);
        ThemedWindow window(state, tab);
        QCOMPARE(tab->statusRow(u"目标"_qs)->value(), u"192.168.1.10:9000"_qs);
        QCOMPARE(tab->statusRow(u"连接状态"_qs)->value(), u"未连接"_qs);

        typeInto(tab->localPortInput()->editor(), u"00"_qs);
        QCOMPARE(state.settings.network.udpLocalPort, u"00"_qs);
        QVERIFY(state.dirty);
        QTRY_COMPARE(tab->statusRow(u"本地端口"_qs)->value(), u"00"_qs);
        typeInto(tab->localPortInput()->editor(), u"0"_qs);
        QTRY_COMPARE(tab->statusRow(u"本地端口"_qs)->value(), u"随机"_qs);

        typeInto(tab->hostInput()->editor(), u"127.0.0.1"_qs);
        enterNumber(tab->portBox(), u"7000"_qs);
        QCOMPARE(state.settings.network.udpHost, u"127.0.0.1"_qs);
        QCOMPARE(state.settings.network.udpPort, 7000);
        QTRY_COMPARE(tab->statusRow(u"目标"_qs)->value(), u"127.0.0.1:7000"_qs);

        QTest::mouseClick(tab->broadcastSwitch(), Qt::LeftButton);
        QVERIFY(state.settings.network.udpBroadcast);
        QTRY_VERIFY(tab->broadcastSwitch()->isChecked());
    }

    void multicastGroupRowFollowsTheSwitch()
    {
        UiSession session;
        AppState &state = session.state;
        state.settings.network.udpGroup = u"239.1.2.3"_qs;
        auto *tab = new UdpTab(state);
        ThemedWindow window(state, tab);
        QVERIFY(!tab->showsGroupRow());
        QTest::mouseClick(tab->multicastSwitch(), Qt::LeftButton);
        QVERIFY(state.settings.network.udpMulticast);
        QTRY_VERIFY(tab->showsGroupRow());
        QCOMPARE(tab->groupInput()->text(), u"239.1.2.3"_qs);
        typeInto(tab->groupInput()->editor(), u"239.9.9.9"_qs);
        QCOMPARE(state.settings.network.udpGroup, u"239.9.9.9"_qs);

        QTest::mouseClick(tab->multicastSwitch(), Qt::LeftButton);
        QTRY_VERIFY(!tab->showsGroupRow());
        QCOMPARE(state.settings.network.udpGroup, u"239.9.9.9"_qs);
        QTest::mouseClick(tab->multicastSwitch(), Qt::LeftButton);
        QTRY_VERIFY(tab->showsGroupRow());
        QCOMPARE(tab->groupInput()->text(), u"239.9.9.9"_qs);
    }

    void udpStatusFollowsTheSocket()
    {
        UiSession session;
        AppState &state = session.state;
        state.settings.channel = ChannelKind::udp;
        state.settings.network.udpHost = u"127.0.0.1"_qs;
        auto *tab = new UdpTab(state);
        ThemedWindow window(state, tab);
        state.toggleConnection();
        QTRY_VERIFY(state.connected);
        QTRY_COMPARE(tab->statusRow(u"连接状态"_qs)->value(), u"已打开"_qs);
        QCOMPARE(tab->statusRow(u"连接状态"_qs)->valueTone(), &Pal::ok);
        state.closeLink();
        QTRY_COMPARE(tab->statusRow(u"连接状态"_qs)->valueTone(), &Pal::textDim);
    }

    void prefixChipAndSwitchShareOneSetting()
    {
        UiSession session;
        AppState &state = session.state;
        auto *server = new TcpServerTab(state);
        auto *udp = new UdpTab(state);
        auto *both = new QWidget;
        auto *column = new QVBoxLayout(both);
        column->addWidget(server);
        column->addWidget(udp);
        ThemedWindow window(state, both, {360, 1800});
        QVERIFY(server->prefixChip()->isSelected());
        QVERIFY(udp->prefixSwitch()->isChecked());

        QTest::mouseClick(udp->prefixSwitch(), Qt::LeftButton);
        QVERIFY(!state.settings.app.showSourcePrefix);
        QTRY_VERIFY(!server->prefixChip()->isSelected());
        QTest::mouseClick(server->prefixChip(), Qt::LeftButton);
        QVERIFY(state.settings.app.showSourcePrefix);
        QTRY_VERIFY(udp->prefixSwitch()->isChecked());
    }
};

QTEST_MAIN(TestNetworkTabs)
#include "test_network_tabs.moc"
