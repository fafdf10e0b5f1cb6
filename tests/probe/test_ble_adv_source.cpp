/*
 * Checks how BleAdvSource turns the replies of a method channel into lists of AdvEvent, with
 * FakeMethodChannel giving canned replies or errors. The decoding rows go through drained(), which
 * makes one complete round from handler to finished future. The other two tests cover a source
 * without a handler and a channel that fails, both of which must end in an empty list and not in
 * an error.
 */
#include "probe/ble_adv_source.h"
#include "support/fake_method_channel.h"
#include "support/future_wait.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<AdvEvent>)

namespace {

// A field that is not listed is absent from the map, not present with a null value, which is what
// the rows relying on defaults need.
QVariantMap report(std::initializer_list<std::pair<const char *, QVariant>> fields)
{
    QVariantMap map;
    for (const auto &[key, value] : fields)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

// A failed future gives one marker event instead of an empty list, so that rows expecting an empty
// list cannot pass because drain() failed.
QList<AdvEvent> drained(const QVariant &reply)
{
    auto channel = std::make_shared<FakeMethodChannel>();
    channel->reply = reply;
    BleAdvSource source;
    source.setHandler(channel);
    QFuture<QList<AdvEvent>> future = source.drain();
    if (waitForError(future))
        return {{QStringLiteral("<drain failed>")}};
    return future.result();
}

} // namespace

class TestBleAdvSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesDrainReplies_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QList<AdvEvent>>("expected");
        // The hex digits of "rsp" mix upper and lower case on purpose; both must decode to the
        // same bytes.
        const QVariantMap full = report({{"id", QStringLiteral("AA:BB")},
                                         {"rssi", -61},
                                         {"name", QStringLiteral("Z1")},
                                         {"type", 0},
                                         {"scanRsp", false},
                                         {"adv", QStringLiteral("020106")},
                                         {"rsp", QStringLiteral("03ff4C00")}});
        const AdvEvent fullEvent{QStringLiteral("AA:BB"), -61, QStringLiteral("Z1"), 0, false,
                                 QByteArray::fromHex("020106"), QByteArray::fromHex("03FF4C00")};

        QTest::newRow("all fields, either case") << QVariant(QVariantList{full}) << QList<AdvEvent>{fullEvent};
        QTest::newRow("missing fields take defaults") << QVariant(QVariantList{QVariantMap{}})
                                                      << QList<AdvEvent>{AdvEvent{}};
        // Fractions are cut towards zero, not rounded: -60.7 becomes -60 and 3.9 becomes 3.
        QTest::newRow("floats truncated")
            << QVariant(QVariantList{report({{"rssi", -60.7}, {"type", 3.9}, {"scanRsp", true}})})
            << QList<AdvEvent>{{{}, -60, {}, 3, true, {}, {}}};
        // Seven digits make three whole bytes, 01 02 03, and the seventh digit is dropped. The -1
        // is the type an event has when the reply names none.
        QTest::newRow("odd digit ignored") << QVariant(QVariantList{report({{"adv", QStringLiteral("0102030")}})})
                                           << QList<AdvEvent>{{{}, 0, {}, -1, false, QByteArray::fromHex("010203"), {}}};
        QTest::newRow("non-map elements skipped") << QVariant(QVariantList{42, QStringLiteral("x"), full})
                                                  << QList<AdvEvent>{fullEvent};
        // A field of the wrong kind voids the whole reply, including the good event before it,
        // whereas an element that is no map is merely skipped.
        QTest::newRow("id of the wrong kind") << QVariant(QVariantList{full, report({{"id", 7}})}) << QList<AdvEvent>{};
        QTest::newRow("scanRsp of the wrong kind") << QVariant(QVariantList{report({{"scanRsp", QStringLiteral("1")}})})
                                                   << QList<AdvEvent>{};
        QTest::newRow("rssi of the wrong kind") << QVariant(QVariantList{report({{"rssi", QStringLiteral("-60")}})})
                                                << QList<AdvEvent>{};
        QTest::newRow("pair not hexadecimal") << QVariant(QVariantList{report({{"rsp", QStringLiteral("01zz")}})})
                                              << QList<AdvEvent>{};
        QTest::newRow("null reply") << QVariant() << QList<AdvEvent>{};
        QTest::newRow("reply not a list") << QVariant(QStringLiteral("oops")) << QList<AdvEvent>{};
    }
    void decodesDrainReplies()
    {
        QFETCH(QVariant, reply);
        QFETCH(QList<AdvEvent>, expected);
        QCOMPARE(drained(reply), expected);
    }

    void withoutHandlerNothingHappens()
    {
        BleAdvSource source;
        QFuture<QList<AdvEvent>> events = source.drain();
        // Nothing has run the event loop yet, so the future must already be finished when drain()
        // returns.
        QVERIFY(events.isFinished());
        QVERIFY(events.result().isEmpty());
        QVERIFY(source.clear().isFinished());
    }

    void failingChannelGivesNothing()
    {
        auto channel = std::make_shared<FakeMethodChannel>();
        channel->error = QStringLiteral("no implementation");
        BleAdvSource source;
        source.setHandler(channel);
        QFuture<QList<AdvEvent>> events = source.drain();
        // The channel's error must not reach the caller: the future ends normally, with an empty
        // list.
        QCOMPARE(waitForError(events), std::nullopt);
        QVERIFY(events.result().isEmpty());
        QCOMPARE(waitForError(source.clear()), std::nullopt);
        // Both calls must have reached the channel, in this order; the failed drain does not keep
        // clear from being sent.
        QCOMPARE(channel->calls, (QStringList{QStringLiteral("drain"), QStringLiteral("clear")}));
    }
};

QTEST_GUILESS_MAIN(TestBleAdvSource)
#include "test_ble_adv_source.moc"
