/*
 * Runs BLE connections against a fake central and checks their whole life: choosing
 * characteristics, subscribing, chunked writes, drops with automatic retries, switching devices or
 * channels, and disposal. A test sets faults on the central or settings on the state, connects,
 * acts, and then compares what the central recorded (connects, disconnects, subscription attempts,
 * writes) with the status, counters and log lines of the state. Whatever influences connecting has
 * to be set before connect() is called. Much of the work finishes in the event loop, so later
 * results are polled with the QTRY macros, while the absence of an event needs a fixed wait. Log
 * lines are compared with their Chinese wording, so rewording a message breaks tests here.
 */
#include "ble/gatt_catalog.h"
#include "support/ble_session_fixture.h"
#include "support/future_wait.h"
#include "support/session_fixture.h"

#include <QTcpServer>
#include <QTest>

// Lets addColumn and QFETCH carry these types through the QVariant-based data tables.
Q_DECLARE_METATYPE(QList<GattService>)
Q_DECLARE_METATYPE(BleWriteMode)

namespace {

using P = GattProperty;

// Reduces the recorded writes to their lengths in sending order, so a single comparison checks
// both the number of chunks and where the payload was cut: 45 bytes in chunks of 20 give {20, 20,
// 5}.
QList<qsizetype> chunkSizes(const QList<FakeBleCentral::Write> &writes)
{
    QList<qsizetype> sizes;
    for (const auto &write : writes)
        sizes << write.bytes.size();
    return sizes;
}

// Searches the discovered services, so it finds something only after a connect has filled
// bleServices. The comparison is case-sensitive and the first match is returned as a copy. An
// unknown UUID gives nullopt, which lockTx and lockRx take as a request to unlock.
std::optional<BleChar> charOf(const AppState &state, const QString &uuid)
{
    for (const BleService &service : state.bleServices) {
        for (const BleChar &characteristic : service.chars) {
            if (characteristic.uuid == uuid)
                return characteristic;
        }
    }
    return std::nullopt;
}

// The cast result is dereferenced unchecked, so the state must hold a BLE link when this is
// called. The retry test uses it after a drop as well, because the link that owns the reconnect
// timer stays in place while retries run.
BleLink &bleLinkOf(const AppState &state)
{
    return *qobject_cast<BleLink *>(state.link());
}

// Matches by prefix because the connected message goes on with the device name, its address and
// the number of services.
qsizetype countLinesStartingWith(const AppState &state, const QString &prefix)
{
    const QStringList texts = sysTexts(state);
    return std::count_if(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.startsWith(prefix); });
}

} // namespace

// Qt Test calls each slot once, or once per row of the matching _data slot. Tests that need a
// session build their own BleSession, so settings, faults and recorded calls don't carry over from
// one test or row to the next.
class TestBleConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows rank the rules for the pick: the UART service first, then one service offering both
    // directions, then suitable characteristics from different services. An empty tx or rx means
    // that nothing may be picked for that direction.
    void pickBleChannels_data()
    {
        QTest::addColumn<QList<GattService>>("gattServices");
        QTest::addColumn<QString>("tx");
        QTest::addColumn<QString>("rx");
        // None of these belongs to the UART service, so in the rows using only them just
        // properties, grouping and order can decide the pick.
        const QString a = QStringLiteral("0000aaaa-0000-1000-8000-00805f9b34fb");
        const QString b = QStringLiteral("0000bbbb-0000-1000-8000-00805f9b34fb");
        const QString c = QStringLiteral("0000cccc-0000-1000-8000-00805f9b34fb");
        const QString s1 = QStringLiteral("00001111-0000-1000-8000-00805f9b34fb");
        const QString s2 = QStringLiteral("00002222-0000-1000-8000-00805f9b34fb");

        // UART names are given from the device's side: what it receives is what the app sends.
        // That is why uartRx is expected as tx and uartTx as rx.
        QTest::newRow("UART service wins though listed last") << gatt::sensorServices() << gatt::uartRx << gatt::uartTx;
        // The writable a comes first in the list, but its service cannot notify. The second
        // service has both b and c, so c must win; taking the first match for each direction would
        // give a.
        QTest::newRow("one service with both beats a split pair")
            << QList<GattService>{gatt::service(s1, {{a, {P::write}}}),
                                  gatt::service(s2, {{b, {P::notify}}, {c, {P::writeNoResponse}}})}
            << c << b;
        // Here indicate counts as a way to receive and writeNoResponse as a way to send, so tx
        // comes from the second service and rx from the first.
        QTest::newRow("any characteristics when no service has both")
            << QList<GattService>{gatt::service(s1, {{a, {P::read, P::indicate}}}),
                                  gatt::service(s2, {{b, {P::writeNoResponse}}})}
            << b << a;
        // A UART service without its notify characteristic still supplies the sending side; the
        // receiving side is then looked for in the other services.
        QTest::newRow("UART write only, notify elsewhere")
            << QList<GattService>{gatt::service(s1, {{a, {P::notify}}}),
                                  gatt::service(gatt::uartService, {{gatt::uartRx, {P::write}}})}
            << gatt::uartRx << a;
        // A characteristic that can only be read serves neither direction.
        QTest::newRow("nothing usable") << QList<GattService>{gatt::service(s1, {{a, {P::read}}})} << QString()
                                        << QString();
    }
    void pickBleChannels()
    {
        QFETCH(QList<GattService>, gattServices);
        QFETCH(QString, tx);
        QFETCH(QString, rx);
        QList<BleService> services;
        for (const GattService &service : gattServices)
            services << GattCatalog::mapBleService(service);
        // Both start empty and are filled by the call. A missing pick is compared as an empty
        // string, which is how the rows write it.
        std::optional<BleChar> txChar;
        std::optional<BleChar> rxChar;
        GattCatalog::pickBleChannels(services, txChar, rxChar);
        QCOMPARE(txChar ? txChar->uuid : QString(), tx);
        QCOMPARE(rxChar ? rxChar->uuid : QString(), rx);
    }

    // Relies on the default services of the fake central: three of them, with battery first and
    // UART last.
    void connectDiscoversNamesAndSubscribes()
    {
        BleSession ble;
        QVERIFY(ble.connect());
        AppState &state = ble.state;
        QCOMPARE(state.status, QStringLiteral("已连接"));
        QVERIFY(qobject_cast<BleLink *>(state.link()));
        QVERIFY(hasSysLine(state, QStringLiteral("BLE 已连接 Z-Sensor（C4:7C:8D:6A:12:34），服务 3 个")));
        QCOMPARE(state.bleServices.size(), 3);
        QCOMPARE(state.bleServices.at(0).name, QStringLiteral("电池服务"));
        QCOMPARE(state.bleServices.at(2).name, QStringLiteral("Nordic UART Service"));
        QCOMPARE(state.txChar->name, QStringLiteral("UART RX（写）"));
        QCOMPARE(state.txChar->props, BleProps(BleProp::write | BleProp::writeNoResponse));
        QCOMPARE(state.rxChar->name, QStringLiteral("UART TX（通知）"));
        // A single attempt: the picked characteristic accepted the subscription, so no other
        // notifying one may be tried.
        QCOMPARE(ble.central->subscribeAttempts, QStringList{gatt::uartTx});
        QCOMPARE(state.channelSummary(), QStringLiteral("Z-Sensor"));
        // Remembered for the next start.
        QCOMPARE(state.settings.ble.lastDevice, QStringLiteral("C4:7C:8D:6A:12:34"));
        QCOMPARE(state.settings.ble.txChar, gatt::uartRx);
        QCOMPARE(state.settings.ble.rxChar, gatt::uartTx);
    }

    // The attempts column fixes the order: the picked uartTx goes first although its service is
    // listed last, then the remaining characteristics that can notify. An empty rx means every
    // candidate refused.
    void subscriptionFallsBackInOrder_data()
    {
        QTest::addColumn<QStringList>("refusing");
        QTest::addColumn<QString>("rx");
        QTest::addColumn<QStringList>("attempts");
        QTest::newRow("next notifiable one") << QStringList{gatt::uartTx} << gatt::batteryLevel
                                             << QStringList{gatt::uartTx, gatt::batteryLevel};
        QTest::newRow("all refuse: transmit only")
            << QStringList{gatt::uartTx, gatt::batteryLevel, gatt::hm10Char} << QString()
            << QStringList{gatt::uartTx, gatt::batteryLevel, gatt::hm10Char};
    }
    void subscriptionFallsBackInOrder()
    {
        QFETCH(QStringList, refusing);
        QFETCH(QString, rx);
        QFETCH(QStringList, attempts);
        BleSession ble;
        // Has to be set before connecting, because subscribing is part of the connect.
        ble.central->refusingNotify = QSet<QString>(refusing.cbegin(), refusing.cend());
        QVERIFY(ble.connect());
        QCOMPARE(ble.central->subscribeAttempts, attempts);
        QCOMPARE(ble.state.rxChar ? ble.state.rxChar->uuid : QString(), rx);
        // Compares two booleans, so the test also fails if the transmit-only message appears
        // although a fallback subscription succeeded.
        QCOMPARE(hasSysLine(ble.state, QStringLiteral("该设备没有可订阅的通知特征，只能发送")), rx.isEmpty());

        // Sending works either way.
        QVERIFY(ble.state.sendNow(QStringLiteral("hi")));
        QTRY_COMPARE(ble.central->writes.size(), 1);
        QCOMPARE(ble.central->writes.first().charUuid, gatt::uartRx);
        QCOMPARE(ble.central->writes.first().serviceUuid, gatt::uartService);
    }

    void notificationsPassTheFilter()
    {
        BleSession ble;
        QVERIFY(ble.connect());
        const QString id = BleSession::device().id;
        // Only the third notification matches both the device and the receive characteristic. The
        // values have different lengths (2, 7 and 4 bytes), so rxBytes == 4 shows which one got
        // through, not just that one did.
        ble.central->notifyValue(QStringLiteral("another device"), gatt::uartTx, "xx");
        ble.central->notifyValue(id, gatt::batteryLevel, "battery");
        ble.central->notifyValue(id, gatt::uartTx, "uart");
        QTRY_COMPARE(ble.state.rxFrames, 1);
        QCOMPARE(ble.state.rxBytes, 4);

        // The new lock must take effect at once, without reconnecting: the 4 bytes of "uart" are
        // now dropped and the 7 of "battery" counted, which makes 11 in total.
        ble.state.lockRx(charOf(ble.state, gatt::batteryLevel));
        ble.central->notifyValue(id, gatt::uartTx, "uart");
        ble.central->notifyValue(id, gatt::batteryLevel, "battery");
        QTRY_COMPARE(ble.state.rxFrames, 2);
        QCOMPARE(ble.state.rxBytes, 4 + 7);

        // Without a receive characteristic, every notification of the device passes.
        ble.state.lockRx(std::nullopt);
        ble.central->notifyValue(id, gatt::hm10Char, "any");
        QTRY_COMPARE(ble.state.rxFrames, 3);
    }

    // A chunk carries the MTU less 3 bytes of ATT header, kept between 20 and 512. If the central
    // reports a negotiated MTU, the smaller of the two limits applies.
    void sendsInChunksOfTheMtu_data()
    {
        QTest::addColumn<double>("mtu");
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<qsizetype>>("chunks");
        QTest::addColumn<std::optional<int>>("negotiated");
        const std::optional<int> unknown;
        // 23 - 3 = 20 bytes per chunk, so 45 bytes go out as 20 + 20 + 5.
        QTest::newRow("23") << 23.0 << 45 << QList<qsizetype>{20, 20, 5} << unknown;
        QTest::newRow("10 clamps up to 20") << 10.0 << 45 << QList<qsizetype>{20, 20, 5} << unknown;
        QTest::newRow("247") << 247.0 << 500 << QList<qsizetype>{244, 244, 12} << unknown;
        // 517 - 3 would be 514, but the upper bound of 512 cuts in first and leaves 88 of the 600
        // bytes.
        QTest::newRow("517") << 517.0 << 600 << QList<qsizetype>{512, 88} << unknown;
        QTest::newRow("1000 clamps down to 512") << 1000.0 << 600 << QList<qsizetype>{512, 88} << unknown;
        // 43.5 counts as 44, which leaves 41 bytes per chunk; rounding down to 43 would give 40
        // and a last chunk of 5.
        QTest::newRow("half rounds away from zero") << 43.5 << 45 << QList<qsizetype>{41, 4} << unknown;
        // 40 bytes fill exactly two chunks; no empty third write may follow.
        QTest::newRow("exact multiple") << 23.0 << 40 << QList<qsizetype>{20, 20} << unknown;
        // The setting alone would allow 244 bytes, but the negotiated 185 limits a chunk to 182,
        // so 200 bytes split into 182 + 18.
        QTest::newRow("picked above the negotiated one") << 247.0 << 200 << QList<qsizetype>{182, 18}
                                                        << std::optional(185);
        QTest::newRow("picked below the negotiated one") << 23.0 << 45 << QList<qsizetype>{20, 20, 5}
                                                        << std::optional(185);
    }
    void sendsInChunksOfTheMtu()
    {
        QFETCH(double, mtu);
        QFETCH(int, size);
        QFETCH(QList<qsizetype>, chunks);
        QFETCH(std::optional<int>, negotiated);
        BleSession ble;
        QVERIFY(ble.connect());
        // Both values are set after connecting, because connecting may overwrite the MTU setting
        // (see mtuAfterConnecting). The negotiated value therefore has to be looked up when
        // sending, not remembered from the connect.
        ble.central->mtu = negotiated;
        ble.state.settings.ble.mtu = mtu;
        // Byte i holds i modulo 256, so joining the recorded chunks again reveals lost, repeated
        // or swapped ones, which their sizes alone would not.
        QByteArray payload(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            payload[i] = static_cast<char>(i);
        // Waits for the outcome of the whole payload, so the recorded writes can be compared right
        // afterwards without polling. nullopt means there was no error.
        QCOMPARE(waitForError(ble.state.writeToLink(payload)), std::nullopt);
        QCOMPARE(chunkSizes(ble.central->writes), chunks);
        QByteArray written;
        for (const auto &write : std::as_const(ble.central->writes))
            written += write.bytes;
        QCOMPARE(written, payload);
    }

    void writeModeChoosesTheFlag_data()
    {
        QTest::addColumn<BleWriteMode>("mode");
        QTest::addColumn<QList<GattProperty>>("props");
        QTest::addColumn<bool>("withoutResponse");
        // Automatic mode prefers the acknowledged write when both kinds are offered and gives it
        // up only if the characteristic has nothing but writeNoResponse.
        QTest::newRow("auto, both kinds: acknowledged")
            << BleWriteMode::automatic << QList<GattProperty>{P::write, P::writeNoResponse} << false;
        QTest::newRow("auto, no-response only") << BleWriteMode::automatic << QList<GattProperty>{P::writeNoResponse}
                                                << true;
        // An explicit mode wins over the declared properties: in this row and the next one the
        // characteristic offers just the opposite kind, and the chosen mode is still used.
        QTest::newRow("with response") << BleWriteMode::withResponse << QList<GattProperty>{P::writeNoResponse}
                                       << false;
        QTest::newRow("without response") << BleWriteMode::withoutResponse << QList<GattProperty>{P::write} << true;
    }
    void writeModeChoosesTheFlag()
    {
        QFETCH(BleWriteMode, mode);
        QFETCH(QList<GattProperty>, props);
        QFETCH(bool, withoutResponse);
        BleSession ble;
        // Replaces the default services before connecting, so the characteristic picked for
        // sending has exactly the properties of the row.
        ble.central->services = {gatt::service(gatt::uartService, {{gatt::uartRx, props}, {gatt::uartTx, {P::notify}}})};
        QVERIFY(ble.connect());
        ble.state.settings.ble.writeMode = mode;
        QCOMPARE(waitForError(ble.state.writeToLink("x")), std::nullopt);
        QCOMPARE(ble.central->writes.size(), 1);
        QCOMPARE(ble.central->writes.first().withoutResponse, withoutResponse);
    }

    // Each chunk is followed by the gap (the last one too), and a second send
    // waits for the first one's chunks.
    void sendsQueueWithAGapAfterEveryChunk()
    {
        BleSession ble;
        QVERIFY(ble.connect());
        ble.state.settings.ble.writeGapMs = 40;
        ble.central->writeDelayMs = 15;
        // Both sends are issued back to back, without waiting for the first. At 20 bytes per chunk
        // they make 3 + 2 = 5 writes, and none of the b chunks may slip in between the a chunks.
        ble.state.sendBytes(QByteArray(45, 'a'));
        ble.state.sendBytes(QByteArray(25, 'b'));
        QTRY_COMPARE_WITH_TIMEOUT(ble.central->writes.size(), 5, 10000);

        const auto &writes = ble.central->writes;
        QCOMPARE(chunkSizes(writes), (QList<qsizetype>{20, 20, 5, 20, 5}));
        for (int i = 0; i < writes.size(); ++i)
            QCOMPARE(writes.at(i).bytes, QByteArray(writes.at(i).bytes.size(), i < 3 ? 'a' : 'b'));
        // The step from index 2 to 3 crosses from the first send to the second, so it proves the
        // gap after a last chunk; the other steps prove it within a send.
        for (int i = 1; i < writes.size(); ++i) {
            const qint64 apart = writes.at(i).atMs - writes.at(i - 1).atMs;
            QVERIFY2(apart >= ble.state.settings.ble.writeGapMs, qPrintable(QStringLiteral("chunk %1 after %2 ms").arg(i).arg(apart)));
        }
    }

    void writeFailureDropsTheRestOfThatSendOnly()
    {
        BleSession ble;
        QVERIFY(ble.connect());
        // Every write fails from here on. The connection stays up, so only the sends themselves
        // are affected.
        ble.central->writeError = QStringLiteral("GATT write rejected");
        ble.state.sendBytes(QByteArray(45, 'a'));
        ble.state.sendBytes(QByteArray(5, 'b'));
        QTRY_COMPARE(errTexts(ble.state).filter(QStringLiteral("发送失败：GATT write rejected")).size(), 2);
        // The fake records a write even if it fails. The first send stops after its first 20 bytes
        // and gives up the other 25, while the second still gets its own attempt with 5 bytes.
        // That also makes one error line per send, hence two.
        QCOMPARE(chunkSizes(ble.central->writes), (QList<qsizetype>{20, 5}));

        // With the fault gone, the same connection must send again: a failed write may not leave
        // the queue blocked.
        ble.central->writeError.reset();
        QCOMPARE(waitForError(ble.state.writeToLink("c")), std::nullopt);
        QCOMPARE(ble.central->writes.last().bytes, QByteArray("c"));
    }

    void sendWithoutTransmitCharacteristic()
    {
        BleSession ble;
        // The battery characteristic can be read and notify but not written, so the connect
        // succeeds with txChar empty.
        ble.central->services = {gatt::service(gatt::batteryService, {{gatt::batteryLevel, {P::read, P::notify}}})};
        QVERIFY(ble.connect());
        QVERIFY(!ble.state.txChar);
        // sendNow accepts the text and returns true; the refusal shows up later, as an error line.
        QVERIFY(ble.state.sendNow(QStringLiteral("hi")));
        QTRY_VERIFY(hasErrLine(ble.state, QStringLiteral("发送失败：BLE 未连接或未锁定发送通道")));
        QVERIFY(ble.central->writes.isEmpty());
        // Refused before any byte went out: neither a sent line nor a count.
        QCOMPARE(ble.state.txBytes, 0);
        QVERIFY(std::none_of(ble.state.logs.begin(), ble.state.logs.end(),
                             [](const LogLine &line) { return line.dir == LogDir::tx; }));
    }

    void connectingTheConnectedDeviceDoesNothing()
    {
        BleSession ble;
        QVERIFY(ble.connect());
        const qsizetype lines = sysTexts(ble.state).size();
        ble.state.connectBleDevice(BleSession::device());
        // That nothing happens cannot be polled for, so a short wait gives a stray second connect
        // time to show up.
        QTest::qWait(20);
        QCOMPARE(sysTexts(ble.state).size(), lines);
        QCOMPARE(ble.central->connects.size(), 1);
    }

    void connectingAnotherDeviceReleasesTheFirst()
    {
        BleSession ble;
        const BleDevice first = BleSession::device();
        const BleDevice second = BleSession::device(QStringLiteral("11:22:33:44:55:66"), QStringLiteral("Z-Other"));
        QVERIFY(ble.connect(first));
        QVERIFY(ble.connect(second));
        // The exact list also rules out a second release of the first device and any release of
        // the new one.
        QCOMPARE(ble.central->disconnects, QStringList{first.id});
        QCOMPARE(ble.central->connectedDevices, QSet<QString>{second.id});
        QCOMPARE(ble.state.selectedDevice->id, second.id);
    }

    void switchingDevicesWhileConnectingLeavesNothingOpen()
    {
        BleSession ble;
        const BleDevice first = BleSession::device();
        const BleDevice second = BleSession::device(QStringLiteral("11:22:33:44:55:66"), QStringLiteral("Z-Other"));
        // Not awaited, so the connect to the second device starts while this one is still under
        // way.
        ble.state.connectBleDevice(first);
        QVERIFY(ble.connect(second));
        // Polled because the first connection may be released only after the second one is up.
        QTRY_COMPARE(ble.central->connectedDevices, QSet<QString>{second.id});
        // Just one success may be announced: the overtaken attempt must end without a connected
        // line of its own.
        QCOMPARE(countLinesStartingWith(ble.state, QStringLiteral("BLE 已连接 ")), 1);
    }

    void connectFailureKeepsTheSelectionForARetry()
    {
        BleSession ble;
        ble.central->connectError = QStringLiteral("Connection refused");
        QVERIFY(!ble.connect());
        QCOMPARE(ble.state.status, QStringLiteral("连接失败"));
        QVERIFY(hasErrLine(ble.state, QStringLiteral("BLE 连接失败：Connection refused")));
        QCOMPARE(ble.state.selectedDevice->id, BleSession::device().id);

        ble.central->connectError.reset();
        // toggleConnection needs a selected device, so this works only because the failed attempt
        // left the selection in place. The central counts failed connects too, which makes two in
        // the end.
        QCOMPARE(ble.state.toggleConnection(), ToggleResult::opening);
        QTRY_VERIFY(ble.state.connected);
        QCOMPARE(ble.central->connects.size(), 2);
    }

    // With nothing selected, the toggle must stop at the hint and not reach the central.
    void openWithoutDeviceAsksForAScan()
    {
        BleSession ble;
        ble.state.toggleConnection();
        QVERIFY(hasSysLine(ble.state, QStringLiteral("请先扫描并选择 BLE 设备")));
        QVERIFY(ble.central->connects.isEmpty());
    }

    void dropIsReportedAndRetriedUntilBack()
    {
        BleSession ble;
        ble.state.settings.ble.reconnectSeconds = 1;
        QVERIFY(ble.connect());
        // Set before the drop, so that the automatic retries fail until the error is cleared
        // below.
        ble.central->connectError = QStringLiteral("Device not found");
        ble.central->dropConnection(BleSession::device().id);
        QTRY_VERIFY(!ble.state.connected);
        QCOMPARE(ble.state.status, QStringLiteral("连接已断开"));
        QVERIFY(hasSysLine(ble.state, QStringLiteral("BLE 连接已断开 Z-Sensor")));

        // Retries 1 s, then 2 s after the first failure.
        QTRY_COMPARE_WITH_TIMEOUT(ble.central->connects.size(), 3, 10000);
        ble.central->connectError.reset();
        QTRY_VERIFY_WITH_TIMEOUT(ble.state.connected, 10000);
        QCOMPARE(ble.state.status, QStringLiteral("已连接"));
        // The failed attempts share one line; the outcome counts them.
        QCOMPARE(errTexts(ble.state).filter(QStringLiteral("Device not found")),
                 QStringList{QStringLiteral("BLE 自动重连失败：Device not found，继续重试")});
        // The central also counted the original connect, which is not a retry, hence the minus
        // one: two failed retries and a successful third make 4 connects, and the line reports
        // attempt 3.
        QVERIFY(hasSysLine(ble.state, QStringLiteral("BLE 自动重连成功：第 %1 次尝试")
                                          .arg(ble.central->connects.size() - 1)));
    }

    void retriesWaitLongerEachTime()
    {
        BleSession ble;
        ble.state.settings.ble.reconnectSeconds = 1;
        QVERIFY(ble.connect());
        ble.central->connectError = QStringLiteral("Device not found");
        ble.central->dropConnection(BleSession::device().id);
        QTRY_VERIFY(ble.state.reconnecting());
        // Reads the wait from the timer instead of measuring time. It doubles with each failure:
        // 1000, 2000, then 4000 ms.
        QCOMPARE(bleLinkOf(ble.state).reconnectTimer().interval(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(ble.central->connects.size(), 2, 5000);
        // Polled, because the central counts a connect when it starts, while the timer gets its
        // next wait only after the failure has come back.
        QTRY_COMPARE(bleLinkOf(ble.state).reconnectTimer().interval(), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(ble.central->connects.size(), 3, 5000);
        QTRY_COMPARE(bleLinkOf(ble.state).reconnectTimer().interval(), 4000);

        ble.state.settings.ble.reconnectSeconds = 50; // the wait never grows past a minute
        // Fires the pending retry at once instead of after 4 s. The changed setting has to be
        // picked up for the next wait, and 50 s grown by the failures so far goes beyond the cap.
        bleLinkOf(ble.state).reconnectTimer().start(0);
        QTRY_COMPARE_WITH_TIMEOUT(ble.central->connects.size(), 4, 5000);
        QTRY_COMPARE(bleLinkOf(ble.state).reconnectTimer().interval(), BleLink::maxReconnectDelayMs);

        // Ends the retries and logs how many failed. The central saw 4 connects, the first of
        // which succeeded, so the line says 3.
        ble.state.disconnectBle();
        QVERIFY(!ble.state.reconnecting());
        QVERIFY(hasErrLine(ble.state, QStringLiteral("BLE 自动重连已停止：3 次尝试均失败")));
    }

    void discoveryThatNeverEndsTimesOut()
    {
        BleSession ble;
        // Keeps the test short. The message gives whole seconds, and 200 ms must appear as 1 and
        // not as 0.
        ble.state.bleDeadlines.discoveryMs = 200;
        ble.central->discoveryHangs = true;
        QVERIFY(!ble.connect());
        QVERIFY(hasErrLine(ble.state, QStringLiteral("BLE 连接失败：读取服务超时（1 秒）")));
        QCOMPARE(ble.state.status, QStringLiteral("连接失败"));
        // The device was already connected when discovery hung, so the failed attempt has to
        // release it or the connection would stay open.
        QTRY_COMPARE(ble.central->disconnects, QStringList{BleSession::device().id});
    }

    void dropDuringDiscoveryIsAFailure()
    {
        BleSession ble;
        ble.central->discoveryHangs = true;
        ble.state.connectBleDevice(BleSession::device());
        // Marks the window under test: the device is connected, but discovery hangs and the
        // session is not yet up. A drop at this point counts as a failed connect, not as a lost
        // connection, so no retry may be scheduled.
        QTRY_COMPARE(ble.central->connectedDevices.size(), 1);
        ble.central->dropConnection(BleSession::device().id);
        QTRY_VERIFY(!ble.state.bleConnecting && !ble.state.connected);
        QCOMPARE(ble.state.status, QStringLiteral("连接失败"));
        QVERIFY(hasErrLine(ble.state, QStringLiteral("BLE 连接失败：设备在建立连接的过程中断开")));
        // Leaves time for a late success message or a scheduled retry to show up before checking
        // that there is none.
        QTest::qWait(50);
        QCOMPARE(countLinesStartingWith(ble.state, QStringLiteral("BLE 已连接")), 0);
        QVERIFY(!ble.state.reconnecting());
    }

    void refusedWriteWithoutResponseIsLogged()
    {
        BleSession ble;
        QVERIFY(ble.connect());
        // The report for another device must be ignored. It comes first, so by the time the second
        // one is logged it would have left its own line and broken the exact comparison.
        ble.central->refuseWrite(QStringLiteral("11:22:33:44:55:66"), QStringLiteral("other device"));
        ble.central->refuseWrite(BleSession::device().id, QStringLiteral("设备拒绝写入特征值"));
        QTRY_COMPARE(errTexts(ble.state).filter(QStringLiteral("发送失败：")),
                 QStringList{QStringLiteral("发送失败：设备拒绝写入特征值")});
    }

    void disposeStopsEverything()
    {
        BleSession ble;
        ble.state.settings.ble.reconnectSeconds = 1;
        QVERIFY(ble.connect());
        // Slow writes keep the 5 chunks of the first send under way and the second send waiting
        // when dispose() is called.
        ble.central->writeDelayMs = 50;
        ble.state.sendBytes(QByteArray(100, 'a'));
        ble.state.sendBytes(QByteArray(10, 'b'));
        ble.state.scanBle();
        // Disposal has to hit a running scan and a half-finished send, so both are awaited first.
        QTRY_VERIFY(ble.state.bleScanning && !ble.central->writes.isEmpty());
        ble.state.dispose();
        QCOMPARE(ble.central->stopScans, 1);
        QCOMPARE(ble.central->disconnects, QStringList{BleSession::device().id});
        const auto lines = ble.state.logs.size();
        const auto writes = ble.central->writes.size();
        // Late events from the central after disposal: neither may add a log line, and the drop
        // may not start a retry.
        ble.central->notifyValue(BleSession::device().id, gatt::uartTx, "late");
        ble.central->dropConnection(BleSession::device().id);
        // Longer than the 1 s reconnect wait, so a retry that was still scheduled would show up in
        // connects, and leftover chunks in writes.
        QTest::qWait(1300);
        QCOMPARE(ble.central->writes.size(), writes);
        QCOMPARE(ble.central->connects.size(), 1);
        QCOMPARE(ble.state.logs.size(), lines);
    }

    void userDisconnectStopsTheRetries()
    {
        BleSession ble;
        ble.state.settings.ble.reconnectSeconds = 1;
        QVERIFY(ble.connect());
        // The disconnect follows the drop without a turn of the event loop in between. The 1.5 s
        // wait below outlasts the 1 s retry delay, so a retry that survived would raise connects
        // to 2.
        ble.central->dropConnection(BleSession::device().id);
        ble.state.disconnectBle();
        QTest::qWait(1500);
        QCOMPARE(ble.central->connects.size(), 1);
    }

    void disconnectLogsTheName()
    {
        BleSession ble;
        QVERIFY(ble.connect());
        // Clears the selected device as well, so the name for the log line has to be taken before
        // that. The wording differs from the one for a dropped connection, BLE 连接已断开.
        ble.state.disconnectBle();
        QVERIFY(hasSysLine(ble.state, QStringLiteral("BLE 已断开 Z-Sensor")));
        QCOMPARE(ble.state.status, QStringLiteral("未连接"));
        QVERIFY(!ble.state.connected && !ble.state.selectedDevice && !ble.state.txChar && !ble.state.rxChar);
        QVERIFY(ble.state.bleServices.isEmpty());
        QTRY_COMPARE(ble.central->disconnects, QStringList{BleSession::device().id});
        QCOMPARE(ble.state.channelSummary(), QStringLiteral("未连接 BLE 设备"));
    }

    void leavingTheChannelDisconnects()
    {
        BleSession ble;
        QVERIFY(ble.connect());
        // Switching the channel must release the device by itself; no disconnectBle() comes before
        // it.
        ble.state.setChannel(ChannelKind::tcpClient);
        QTRY_COMPARE(ble.central->disconnects, QStringList{BleSession::device().id});
        QVERIFY(!ble.state.selectedDevice);
        QVERIFY(!ble.state.connected);
    }

    void aSlowDisconnectLeavesTheNextChannelOpen()
    {
        // A real listener on a free loopback port, so that the TCP channel can actually open while
        // the BLE disconnect is still pending.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        BleSession ble;
        QVERIFY(ble.connect());
        // The central records the disconnect request but does not complete it until
        // finishHeldDisconnects().
        ble.central->holdDisconnects = true;
        ble.state.settings.network.host = QStringLiteral("127.0.0.1");
        ble.state.settings.network.port = server.serverPort();
        ble.state.setChannel(ChannelKind::tcpClient);
        ble.state.toggleConnection();
        QTRY_VERIFY(ble.state.connected);
        QCOMPARE(ble.central->disconnects, QStringList{BleSession::device().id});

        // The BLE disconnect ends only now, when the state already belongs to the TCP channel. Its
        // completion may not reset the status, the link or the statistics timer of the new
        // connection.
        ble.central->finishHeldDisconnects();
        // The session hears of the end through its event loop.
        QCoreApplication::sendPostedEvents();
        QVERIFY(ble.state.connected);
        QCOMPARE(ble.state.status, QStringLiteral("已打开"));
        QVERIFY(ble.state.link());
        QVERIFY(ble.state.statsTimer().isActive());
    }

    void storedCharacteristicsAreLockedOnTheirDevice_data()
    {
        QTest::addColumn<QString>("storedDevice");
        QTest::addColumn<QString>("tx");
        QTest::addColumn<QString>("rx");
        // Stored characteristics take precedence over the UART pick, but only on the device they
        // were saved for; on another one they are ignored, even though it offers the same UUIDs.
        QTest::newRow("same device: stored ones") << BleSession::device().id << gatt::hm10Char << gatt::batteryLevel;
        QTest::newRow("other device: automatic pick") << QStringLiteral("00:00:00:00:00:01") << gatt::uartRx
                                                      << gatt::uartTx;
    }
    void storedCharacteristicsAreLockedOnTheirDevice()
    {
        QFETCH(QString, storedDevice);
        QFETCH(QString, tx);
        QFETCH(QString, rx);
        BleSession ble;
        ble.state.settings.ble.lastDevice = storedDevice;
        // Stored in upper case: the lookup must ignore case, and txChar must carry the UUID as the
        // device spells it.
        ble.state.settings.ble.txChar = gatt::hm10Char.toUpper();
        ble.state.settings.ble.rxChar = gatt::batteryLevel;
        QVERIFY(ble.connect());
        QCOMPARE(ble.state.txChar->uuid, tx);
        QCOMPARE(ble.state.rxChar->uuid, rx);
        // The stored characteristic has to be the first one tried, not a replacement after
        // subscribing to the UART one.
        QCOMPARE(ble.central->subscribeAttempts.first(), rx);
    }

    void storedCharacteristicMissingOnTheDeviceFallsBackToThePick()
    {
        BleSession ble;
        ble.state.settings.ble.lastDevice = BleSession::device().id;
        // The device matches, but it has no such characteristic, so the stored value must give way
        // to the automatic pick instead of leaving sending unlocked.
        ble.state.settings.ble.txChar = QStringLiteral("0000dead-0000-1000-8000-00805f9b34fb");
        QVERIFY(ble.connect());
        QCOMPARE(ble.state.txChar->uuid, gatt::uartRx);
    }

    void locksAreLoggedAndRemembered()
    {
        BleSession ble;
        QVERIFY(ble.connect());
        // Cleared after connecting, so that the check below proves that lockTx itself marked the
        // settings as changed.
        ble.state.dirty = false;
        ble.state.lockTx(charOf(ble.state, gatt::hm10Char));
        QVERIFY(hasSysLine(ble.state, QStringLiteral("发送通道锁定：透传通道 FFE1")));
        QCOMPARE(ble.state.settings.ble.txChar, gatt::hm10Char);
        QVERIFY(ble.state.dirty);
        ble.state.lockRx(std::nullopt);
        QVERIFY(hasSysLine(ble.state, QStringLiteral("已取消接收通道锁定")));
        // Unlocking also empties the stored choice, so the next connect to this device will not
        // bring the old lock back.
        QVERIFY(ble.state.settings.ble.rxChar.isEmpty());
        ble.state.lockTx(std::nullopt);
        QVERIFY(hasSysLine(ble.state, QStringLiteral("已取消发送通道锁定")));

        // Still connected, but without a transmit lock: the text is accepted and then refused with
        // the same message as when there is no connection.
        QVERIFY(ble.state.sendNow(QStringLiteral("x")));
        QTRY_VERIFY(hasErrLine(ble.state, QStringLiteral("发送失败：BLE 未连接或未锁定发送通道")));
    }

    void mtuAfterConnecting_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<double>("chosen");
        QTest::addColumn<std::optional<int>>("reported");
        QTest::addColumn<double>("expected");
        // Unless the MTU was chosen by hand, connecting overwrites the setting: 517 becomes the
        // reported 185, or 23, the BLE default, if nothing is reported.
        QTest::newRow("negotiated one adopted") << false << 517.0 << std::optional(185) << 185.0;
        QTest::newRow("none reported: 23") << false << 517.0 << std::optional<int>() << 23.0;
        QTest::newRow("manual choice stands") << true << 247.0 << std::optional(185) << 247.0;
    }
    void mtuAfterConnecting()
    {
        QFETCH(bool, manual);
        QFETCH(double, chosen);
        QFETCH(std::optional<int>, reported);
        QFETCH(double, expected);
        BleSession ble;
        ble.state.settings.ble.mtuManual = manual;
        ble.state.settings.ble.mtu = chosen;
        ble.central->mtu = reported;
        QVERIFY(ble.connect());
        QCOMPARE(ble.state.settings.ble.mtu, expected);
    }

    // Service and characteristic names are looked up separately, so each row passes one UUID to
    // both. A UUID the lookup does not know comes back exactly as given, including its case.
    void namesAndShortUuids_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("serviceName");
        QTest::addColumn<QString>("charName");
        QTest::newRow("UART, any case") << gatt::uartService << QStringLiteral("Nordic UART Service")
                                        << gatt::uartService;
        QTest::newRow("HM-10 service") << QStringLiteral("0000FFE0-0000-1000-8000-00805F9B34FB")
                                       << QStringLiteral("HM-10 透传服务")
                                       << QStringLiteral("0000FFE0-0000-1000-8000-00805F9B34FB");
        QTest::newRow("battery level") << gatt::batteryLevel << gatt::batteryLevel << QStringLiteral("电量");
        QTest::newRow("serial number") << QStringLiteral("00002a25-0000-1000-8000-00805f9b34fb")
                                       << QStringLiteral("00002a25-0000-1000-8000-00805f9b34fb")
                                       << QStringLiteral("序列号");
        // A first group of just four characters is returned as 0x plus that group, by both
        // lookups.
        QTest::newRow("4-character first group") << QStringLiteral("180a-0000-1000-8000-00805f9b34fb")
                                                 << QStringLiteral("0x180a") << QStringLiteral("0x180a");
    }
    void namesAndShortUuids()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, serviceName);
        QFETCH(QString, charName);
        QCOMPARE(GattCatalog::bleServiceName(uuid), serviceName);
        QCOMPARE(GattCatalog::bleCharName(uuid), charName);
    }

    // Broadcast, signed writes and extended properties have no flag in BleProps and are dropped
    // silently; a list with nothing else gives an empty set.
    void mapPropsKeepsTheFiveKnownOnes()
    {
        const QList<GattProperty> all{P::broadcast, P::read,     P::writeNoResponse,           P::write,
                                      P::notify,    P::indicate, P::authenticatedSignedWrites, P::extendedProperties};
        QCOMPARE(GattCatalog::mapProps(all), BleProps(BleProp::read | BleProp::writeNoResponse | BleProp::write
                                                   | BleProp::notify | BleProp::indicate));
        QCOMPARE(GattCatalog::mapProps({P::broadcast, P::extendedProperties}), BleProps());
    }
};

// Provides a QCoreApplication, so timers and queued calls work without a display. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBleConnection)
#include "test_ble_connection.moc"
