/*
 * Checks how a BLE scan is started and stopped and how its findings become entries in bleDevices.
 * Findings enter in three ways: reported by the fake central during a scan, handed directly to
 * onBleScanResult or mergeDevice, or drained by pumpAdvEvents as raw advertising reports from a
 * fake method channel. All of them end in the same list, where the id identifies an entry and
 * repeated sightings are merged into it. The merge rules matter most: a sparse later report may
 * refresh an entry but not erase what is already known.
 */
#include "support/ble_session_fixture.h"
#include "support/fake_method_channel.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Leaves the other fields at their defaults. nullopt stands for a name or signal strength that was
// not reported, which is not the same as an empty name or 0.
BleScanResult scanResult(const QString &id, std::optional<QString> rawName, std::optional<int> rssi)
{
    BleScanResult result;
    result.deviceId = id;
    result.rawName = std::move(rawName);
    result.rssi = rssi;
    return result;
}

// Points into bleDevices, so the result is valid only until the list changes. Returns nullptr for
// an unknown id.
const BleDevice *findDevice(const AppState &state, const QString &id)
{
    for (const BleDevice &device : state.bleDevices) {
        if (device.id == id)
            return &device;
    }
    return nullptr;
}

// Builds one raw report as the method channel delivers it. The payloads are hex text; the spaces
// that group the bytes in the tests are removed here. The type is 0 in every report, so only
// scanRsp tells a scan response apart.
QVariantMap advReport(const QString &id, int rssi, const QString &name, bool scanRsp, const char *adv, const char *rsp)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("rssi"), rssi},
            {QStringLiteral("name"), name},
            {QStringLiteral("type"), 0},
            {QStringLiteral("scanRsp"), scanRsp},
            {QStringLiteral("adv"), QString::fromLatin1(adv).remove(u' ')},
            {QStringLiteral("rsp"), QString::fromLatin1(rsp).remove(u' ')}};
}

} // namespace

class TestBleScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The last two columns are what the central must receive. A blank filter has to arrive as an
    // empty list, not as a list with an empty string.
    void scanPassesTheFilters_data()
    {
        QTest::addColumn<bool>("filterName");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("serviceFilter");
        QTest::addColumn<bool>("onlyConnectable");
        QTest::addColumn<QStringList>("namePrefixes");
        QTest::addColumn<QStringList>("serviceUuids");
        QTest::newRow("no filters") << false << QStringLiteral("Z") << QString() << false << QStringList{}
                                    << QStringList{};
        QTest::newRow("name filter off keeps prefix out") << false << QStringLiteral("Z") << QStringLiteral("  ")
                                                          << false << QStringList{} << QStringList{};
        QTest::newRow("blank prefix scans without name filter") << true << QStringLiteral("  ") << QString() << false
                                                                << QStringList{} << QStringList{};
        // Surrounding spaces are cut off, so " Z- " reaches the central as "Z-".
        QTest::newRow("prefix and service trimmed") << true << QStringLiteral(" Z- ") << QStringLiteral(" 180F ")
                                                    << true << QStringList{QStringLiteral("Z-")}
                                                    << QStringList{QStringLiteral("180F")};
    }
    void scanPassesTheFilters()
    {
        QFETCH(bool, filterName);
        QFETCH(QString, prefix);
        QFETCH(QString, serviceFilter);
        QFETCH(bool, onlyConnectable);
        QFETCH(QStringList, namePrefixes);
        QFETCH(QStringList, serviceUuids);

        BleSession ble;
        ble.state.settings.ble.filterName = filterName;
        ble.state.settings.ble.namePrefix = prefix;
        ble.state.settings.ble.serviceFilter = serviceFilter;
        ble.state.settings.ble.onlyConnectable = onlyConnectable;
        // Set in every row: the manufacturer filter may not leak into the names or services passed
        // to the central.
        ble.state.settings.ble.manufacturerFilter = QStringLiteral("4C 00");
        ble.state.scanBle();
        QTRY_VERIFY(hasSysLine(ble.state, QStringLiteral("BLE 开始扫描…")));
        QCOMPARE(ble.central->scans.size(), 1);
        const BleScanFilter &filter = ble.central->scans.first();
        QCOMPARE(filter.namePrefixes, namePrefixes);
        QCOMPARE(filter.serviceUuids, serviceUuids);
        // With the option off, the field must stay unset instead of being false, so that no
        // condition on connectability is passed.
        QCOMPARE(filter.connectableOnly, onlyConnectable ? std::optional(true) : std::nullopt);
    }

    void scanRunsUntilScanAgainAndCountsDevices()
    {
        BleSession ble;
        ble.state.scanBle();
        QVERIFY(ble.state.bleScanning);
        // Polled, since the pump starts only once the central has taken up the scan, while
        // bleScanning is already true on return from scanBle().
        QTRY_VERIFY(ble.state.advPumpTimer.isActive());

        BleScanResult withResponse = scanResult(QStringLiteral("A"), QStringLiteral("Z-1"), -50);
        // Service data under fff3 carries a scan response, which is why the closing line counts 1
        // of the 2 devices as having one.
        withResponse.serviceData.insert(QStringLiteral("0000fff3-0000-1000-8000-00805f9b34fb"), "\x02\x01\x06");
        ble.central->report(withResponse);
        ble.central->report(scanResult(QStringLiteral("B"), QStringLiteral("Z-2"), -70));
        QCOMPARE(ble.state.bleDevices.size(), 2);

        // Called during a scan, scanBle() stops it instead of starting another.
        ble.state.scanBle();
        QTRY_VERIFY(!ble.state.bleScanning);
        QVERIFY(hasSysLine(ble.state, QStringLiteral("BLE 扫描结束，共 2 个设备（带扫描响应 1 个）")));
        QCOMPARE(ble.central->stopScans, 1);
        QVERIFY(!ble.state.advPumpTimer.isActive() && !ble.state.bleScanTimer.isActive());

        // Reports after the stop no longer reach the list.
        ble.central->report(scanResult(QStringLiteral("C"), QStringLiteral("Z-3"), -40));
        QCOMPARE(ble.state.bleDevices.size(), 2);

        // A new scan starts from an empty list.
        ble.state.scanBle();
        QVERIFY(ble.state.bleDevices.isEmpty());
    }

    void scanFailureIsReported()
    {
        BleSession ble;
        ble.central->scanError = QStringLiteral("Cannot find valid Bluetooth adapter.");
        ble.state.scanBle();
        QTRY_VERIFY(hasErrLine(ble.state, QStringLiteral("BLE 扫描失败：Cannot find valid Bluetooth adapter.")));
        QVERIFY(!ble.state.bleScanning);
        // A scan that never started may not leave its timers running.
        QVERIFY(!ble.state.advPumpTimer.isActive() && !ble.state.bleScanTimer.isActive());
    }

    void scanResultBecomesDevice()
    {
        BleSession ble;
        // The shown name loses control characters, the non-ASCII é and outer spaces, while rawName
        // keeps the text untouched. The missing signal strength becomes 0.
        BleScanResult result = scanResult(QStringLiteral("A"), QStringLiteral("\u0001 Z-Sensor\u00e9 "), std::nullopt);
        result.serviceUuids = {gatt::uartService};
        // Company 0x4C occurs twice; the later entry wins, so \x03 remains.
        result.manufacturerData = {{0x4C, "\x01"}, {0x59, "\x02"}, {0x4C, "\x03"}};
        // The first three entries do not describe services: they carry the advertising payload,
        // the scan response and the advertising type. They are recognised in either case and moved
        // to their own fields, which leaves only the battery entry in serviceData.
        result.serviceData = {
            {QStringLiteral("0000FFF2-0000-1000-8000-00805F9B34FB"), "\x02\x01\x06"},
            {QStringLiteral("0000fff3-0000-1000-8000-00805f9b34fb"), "\x03\x09\x5A\x31"},
            {QStringLiteral("0000fff4-0000-1000-8000-00805f9b34fb"), "\x04"},
            {gatt::batteryService, "\x64"},
        };
        ble.state.onBleScanResult(result);
        ble.state.onBleScanResult(scanResult(QStringLiteral("B"), std::nullopt, -80));
        // Nothing is left of this name after cleaning, so it gets the same placeholder as a
        // missing one.
        ble.state.onBleScanResult(scanResult(QStringLiteral("C"), QStringLiteral("\u0001\u0002"), -80));

        const BleDevice *a = findDevice(ble.state, QStringLiteral("A"));
        QVERIFY(a);
        QCOMPARE(a->name, QStringLiteral("Z-Sensor"));
        QCOMPARE(a->rawName, std::optional(QStringLiteral("\u0001 Z-Sensor\u00e9 ")));
        QCOMPARE(a->rssi, 0);
        QVERIFY(a->connectable);
        QCOMPARE(a->services, QStringList{gatt::uartService});
        QCOMPARE(a->manufacturerData, (QMap<int, QByteArray>{{0x4C, "\x03"}, {0x59, "\x02"}}));
        QCOMPARE(a->serviceData, (QMap<QString, QByteArray>{{gatt::batteryService, "\x64"}}));
        QCOMPARE(a->advData, QByteArray("\x02\x01\x06"));
        QCOMPARE(a->scanRspData, QByteArray("\x03\x09\x5A\x31"));
        QCOMPARE(a->advType, std::optional(4));

        const BleDevice *b = findDevice(ble.state, QStringLiteral("B"));
        QVERIFY(b);
        QCOMPARE(b->name, QStringLiteral("（未命名）"));
        QCOMPARE(b->rawName, std::nullopt);
        // Without an fff4 entry the type stays unknown; 0 would be a valid type.
        QCOMPARE(b->advType, std::nullopt);
        QCOMPARE(findDevice(ble.state, QStringLiteral("C"))->name, QStringLiteral("（未命名）"));
    }

    // Both rows report the same id twice, first as Z-1 at -50 and then without a name at -70. With
    // dedup on, the second report is ignored; with it off, it updates the signal strength but may
    // not replace the name with a placeholder.
    void dedup_data()
    {
        QTest::addColumn<bool>("dedup");
        QTest::addColumn<int>("rssi");
        QTest::addColumn<QString>("name");
        QTest::newRow("on: first report stands") << true << -50 << QStringLiteral("Z-1");
        QTest::newRow("off: RSSI follows, nameless keeps name") << false << -70 << QStringLiteral("Z-1");
    }
    void dedup()
    {
        QFETCH(bool, dedup);
        QFETCH(int, rssi);
        QFETCH(QString, name);
        BleSession ble;
        ble.state.settings.ble.dedup = dedup;
        ble.state.onBleScanResult(scanResult(QStringLiteral("A"), QStringLiteral("Z-1"), -50));
        ble.state.onBleScanResult(scanResult(QStringLiteral("A"), std::nullopt, -70));
        QCOMPARE(ble.state.bleDevices.size(), 1);
        QCOMPARE(ble.state.bleDevices.first().rssi, rssi);
        QCOMPARE(ble.state.bleDevices.first().name, name);
    }

    void scanResponseNeverErasesAdvertising()
    {
        BleSession ble;
        BleDevice advertised = BleSession::device(QStringLiteral("A"), QStringLiteral("Z-1"));
        advertised.services = {gatt::uartService};
        advertised.advData = "\x02\x01\x06";
        advertised.advType = 0;
        advertised.manufacturerData = {{0x4C, "\x01"}};
        ble.state.mergeDevice(advertised);

        // Carries only the placeholder name, a new signal strength and a scan response. Its empty
        // lists and payloads mean "not seen here", so the merge must keep the earlier values and
        // not copy the empty ones over them.
        BleDevice response = BleSession::device(QStringLiteral("A"), QStringLiteral("（未命名）"));
        response.rssi = -80;
        response.scanRspData = "\x03\x09\x5A\x31";
        ble.state.mergeDevice(response);

        QCOMPARE(ble.state.bleDevices.size(), 1);
        const BleDevice &merged = ble.state.bleDevices.first();
        QCOMPARE(merged.name, QStringLiteral("Z-1"));
        QCOMPARE(merged.rssi, -80);
        QCOMPARE(merged.services, QStringList{gatt::uartService});
        QCOMPARE(merged.advData, QByteArray("\x02\x01\x06"));
        QCOMPARE(merged.advType, std::optional(0));
        QCOMPARE(merged.manufacturerData, (QMap<int, QByteArray>{{0x4C, "\x01"}}));
        QCOMPARE(merged.scanRspData, QByteArray("\x03\x09\x5A\x31"));
    }

    void pumpMergesRawReports()
    {
        BleSession ble;
        auto channel = std::make_shared<FakeMethodChannel>();
        ble.state.bleAdvSource.setHandler(channel);
        // Known from the central already; the pump merges whatever dedup says.
        ble.state.onBleScanResult(scanResult(QStringLiteral("A"), QStringLiteral("Old"), -90));

        // A: name, 180F, company 4C and service data in the advertising
        // payload; FFE0, 180F again and company 4C once more in the response.
        const char *adv = "0309 5A31 0303 0F18 04FF 4C00 01 0416 0F18 64";
        // Each field starts with its length, which counts the type byte but not itself, and 16-bit
        // numbers have their low byte first: E0FF is FFE0.
        const char *rsp = "0503 E0FF 0F18 04FF 4C00 02";
        // The reports cover the order of name sources: A and C have a name in the payload, which
        // beats the platform's; D has only the platform's, which is trimmed; B has a blank one and
        // gets the placeholder.
        channel->reply = QVariantList{
            advReport(QStringLiteral("A"), -40, QStringLiteral("ignored"), true, adv, rsp),
            advReport(QStringLiteral("B"), -60, QStringLiteral("  "), false, "", ""),
            advReport(QStringLiteral("C"), -60, QStringLiteral(" Plat "), false, "0201 06", "0309 5232"),
            advReport(QStringLiteral("D"), -60, QStringLiteral(" Plat "), false, "", ""),
        };
        // The fake channel answers at once, so the pump finishes inside the
        // call and no other announcement can slip in.
        QSignalSpy changed(&ble.state, &AppState::changed);
        ble.state.pumpAdvEvents();
        QCOMPARE(ble.state.bleDevices.size(), 4);
        // Four merged reports, one announcement: listeners are told once per pump run, not once
        // per device.
        QCOMPARE(changed.size(), 1);

        const BleDevice &a = *findDevice(ble.state, QStringLiteral("A"));
        QCOMPARE(a.name, QStringLiteral("Z1"));
        QCOMPARE(a.rssi, -40);
        // 180F occurs in both payloads but is listed once, and the services of the advertising
        // payload come first. They are expanded to full UUIDs, while the service data below keeps
        // the short key.
        QCOMPARE(a.services, (QStringList{QStringLiteral("0000180F-0000-1000-8000-00805F9B34FB"),
                                          QStringLiteral("0000FFE0-0000-1000-8000-00805F9B34FB")}));
        // Both payloads have data for this company; the value from the scan response replaces the
        // earlier one.
        QCOMPARE(a.manufacturerData, (QMap<int, QByteArray>{{0x4C, "\x02"}}));
        QCOMPARE(a.serviceData, (QMap<QString, QByteArray>{{QStringLiteral("0x180F"), "\x64"}}));
        QVERIFY(!a.advData.isEmpty() && !a.scanRspData.isEmpty());
        QCOMPARE(a.advType, std::nullopt); // a scan response
        QCOMPARE(findDevice(ble.state, QStringLiteral("B"))->name, QStringLiteral("（未命名）"));
        QCOMPARE(findDevice(ble.state, QStringLiteral("B"))->advType, std::optional(0));
        QCOMPARE(findDevice(ble.state, QStringLiteral("C"))->name, QStringLiteral("R2"));
        QCOMPARE(findDevice(ble.state, QStringLiteral("D"))->name, QStringLiteral("Plat"));

        // Nothing drained: nothing announced.
        channel->reply = QVariantList{};
        // Drops the signal recorded above, so the count below covers only the empty run.
        changed.clear();
        ble.state.pumpAdvEvents();
        QCOMPARE(changed.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBleScan)
#include "test_ble_scan.moc"
