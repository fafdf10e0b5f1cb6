#include "codec/frame_match.h"

#include <QTest>

Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(MatchMode)

// A text pattern compares with the frame's text as the chosen encoding reads
// it, whether or not the bytes are decoded to find out.
class TestFrameMatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textPatternsReadTheFrameAsText_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<MatchMode>("mode");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("matches");
        const auto utf8 = TextEncoding::utf8;
        const auto gb = TextEncoding::gb18030;
        QTest::newRow("equals") << utf8 << MatchMode::equals << QStringLiteral("PING") << QByteArray("PING") << true;
        QTest::newRow("equals, more") << utf8 << MatchMode::equals << QStringLiteral("PING") << QByteArray("PING\r\n") << false;
        QTest::newRow("contains after a broken character")
            << utf8 << MatchMode::contains << QStringLiteral("PING") << QByteArray("\xE4PING") << true;
        QTest::newRow("starts with, a mark first")
            << utf8 << MatchMode::startsWith << QStringLiteral("PING") << QByteArray("\xEF\xBB\xBFPING") << false;
        QTest::newRow("equals, a broken character")
            << utf8 << MatchMode::equals << QStringLiteral("PING") << QByteArray("PING\xE4") << false;
        QTest::newRow("chinese pattern") << utf8 << MatchMode::contains << QStringLiteral("温度")
                                         << QByteArray("\xE6\xB8\xA9\xE5\xBA\xA6=1") << true;
        QTest::newRow("ascii encoding") << TextEncoding::ascii << MatchMode::contains << QStringLiteral("OK")
                                        << QByteArray("\xFFOK") << true;
        // In GB18030 "\x81\x40" is one character: the '@' is not there.
        QTest::newRow("gb18030 second byte") << gb << MatchMode::contains << QStringLiteral("@")
                                             << QByteArray("\x81\x40") << false;
        QTest::newRow("gb18030 on its own") << gb << MatchMode::contains << QStringLiteral("@")
                                            << QByteArray("\x81\x40@") << true;
        QTest::newRow("utf8, same bytes") << utf8 << MatchMode::contains << QStringLiteral("@")
                                          << QByteArray("\x81\x40") << true;
        QTest::newRow("empty contains") << utf8 << MatchMode::contains << QString() << QByteArray("x") << true;
    }

    void textPatternsReadTheFrameAsText()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(MatchMode, mode);
        QFETCH(QString, pattern);
        QFETCH(QByteArray, frame);
        QFETCH(bool, matches);
        const FrameMatch match(mode, pattern, false, encoding);
        QCOMPARE(match.matches(ReceivedFrame(frame, encoding)), matches);
    }
};

QTEST_GUILESS_MAIN(TestFrameMatch)
#include "test_frame_match.moc"
