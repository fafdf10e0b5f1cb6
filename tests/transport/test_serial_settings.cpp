/*
 * Checks how flowSettings turns a flow name and the wanted DTR and RTS levels into libserialport
 * values, without opening a port. Each row pairs a name with a complete expected result, and the
 * two are compared as a whole.
 */
#include "transport/serial_settings.h"

#include <QTest>

Q_DECLARE_METATYPE(FlowSettings)

// The flow table: which lines a mode sets, and which it leaves as the port
// has them (absent).
class TestSerialSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void flowTable_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<FlowSettings>("expected");
        // With hardware flow control, RTS and CTS work the handshake; DTR and DSR stay absent, so
        // dtr = true is not applied.
        const FlowSettings hardware{SP_RTS_FLOW_CONTROL, SP_CTS_FLOW_CONTROL, std::nullopt, std::nullopt,
                                    SP_XONXOFF_DISABLED};
        const FlowSettings software{SP_RTS_OFF, std::nullopt, SP_DTR_ON, std::nullopt, SP_XONXOFF_INOUT};
        const FlowSettings dtrDsr{std::nullopt, std::nullopt, SP_DTR_FLOW_CONTROL, SP_DSR_FLOW_CONTROL,
                                  SP_XONXOFF_DISABLED};
        const FlowSettings none{SP_RTS_OFF, SP_CTS_IGNORE, SP_DTR_ON, SP_DSR_IGNORE, SP_XONXOFF_DISABLED};
        QTest::newRow("rtscts") << QStringLiteral("rtscts") << hardware;
        QTest::newRow("rtsCts") << QStringLiteral("rtsCts") << hardware;
        QTest::newRow("xonxoff") << QStringLiteral("xonxoff") << software;
        QTest::newRow("xonXoff") << QStringLiteral("xonXoff") << software;
        QTest::newRow("dtrdsr") << QStringLiteral("dtrdsr") << dtrDsr;
        QTest::newRow("dtrDsr") << QStringLiteral("dtrDsr") << dtrDsr;
        QTest::newRow("none") << QStringLiteral("none") << none;
        // Names are matched by case: all capitals is unknown and falls back to no flow control.
        QTest::newRow("RTSCTS") << QStringLiteral("RTSCTS") << none;
    }
    void flowTable()
    {
        QFETCH(QString, flow);
        QFETCH(FlowSettings, expected);
        SerialParams params;
        params.flow = flow;
        // Opposite levels, so exchanging the two lines would show in the rows that set both.
        params.dtr = true;
        params.rts = false;
        QVERIFY(flowSettings(params) == expected);
    }
};

QTEST_GUILESS_MAIN(TestSerialSettings)
#include "test_serial_settings.moc"
