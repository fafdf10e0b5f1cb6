// The checksum calculator: what it reads from the hex text, what it shows for
// each algorithm and byte order, what it copies, and how it opens and closes.
#include "support/widget_lookup.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/crc_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A calculator opened with `input`, driven the way a user drives it.
struct Calculator {
    QWidget window;
    CrcDialog *dialog;

    explicit Calculator(const QString &input) : dialog(new CrcDialog(input, &window))
    {
        window.resize(1000, 700);
        window.show();
        dialog->present();
    }
    QString shown(const char *name) const { return dialog->findChild<ToneLabel *>(QLatin1String(name))->text(); }
    MiniDropdown *algorithms() const { return dialog->findChild<MiniDropdown *>(); }
    void choose(CrcMode mode) const
    {
        MiniDropdown *list = algorithms();
        Q_EMIT list->activated(list->findData(static_cast<int>(mode)));
    }
    void toggleSwap() const { QTest::mouseClick(dialog->findChild<ChipButton *>(), Qt::LeftButton); }
    QPushButton *button(const QString &text) const { return buttonWithText(dialog, text); }
};

} // namespace

class TestCrcDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsTheSixAlgorithmsAndStartsOnModbus()
    {
        Calculator calc(QString{});
        MiniDropdown *list = calc.algorithms();
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        QCOMPARE(items, (QStringList{u"SUM8 · 1B"_qs, u"XOR8 · 1B"_qs, u"CRC8 · 1B"_qs, u"CRC16/MODBUS · 2B"_qs,
                                     u"CRC16/CCITT · 2B"_qs, u"CRC32 · 4B"_qs}));
        QCOMPARE(list->currentText(), u"CRC16/MODBUS · 2B"_qs);
        QVERIFY(!calc.dialog->findChild<ChipButton *>()->isSelected());
    }

    void showsTheChecksumOfTheInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<CrcMode>("mode");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QString>("byteCount");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ascii");
        QTest::addColumn<QString>("description");

        // Text that is not hex counts as no bytes: the checksum of nothing.
        QTest::newRow("not hex, SUM8") << u"hello"_qs << CrcMode::sum8 << false << u"0 字节"_qs << u"0x00"_qs
                                      << u"00"_qs << u"所有字节求和取低 8 位"_qs;
        QTest::newRow("not hex, XOR8") << u"GG"_qs << CrcMode::xor8 << false << u"0 字节"_qs << u"0x00"_qs
                                      << u"00"_qs << u"所有字节异或"_qs;
        QTest::newRow("not hex, CRC8") << u"GG"_qs << CrcMode::crc8 << false << u"0 字节"_qs << u"0x00"_qs
                                      << u"00"_qs << u"多项式 0x07，初值 0x00"_qs;
        QTest::newRow("not hex, MODBUS") << u"12\\x"_qs << CrcMode::crc16Modbus << false << u"0 字节"_qs
                                        << u"0xFFFF"_qs << u"FF FF"_qs << u"多项式 0xA001，初值 0xFFFF"_qs;
        QTest::newRow("not hex, CCITT") << u"GG"_qs << CrcMode::crc16Ccitt << false << u"0 字节"_qs << u"0xFFFF"_qs
                                       << u"FF FF"_qs << u"多项式 0x1021，初值 0xFFFF"_qs;
        QTest::newRow("not hex, CRC32") << u"GG"_qs << CrcMode::crc32 << false << u"0 字节"_qs << u"0x00000000"_qs
                                       << u"00 00 00 00"_qs << u"标准 CRC-32/ISO-HDLC"_qs;
        // An odd digit count gets one leading zero: ABC is 0A BC.
        QTest::newRow("odd digits") << u"ABC"_qs << CrcMode::sum8 << false << u"2 字节"_qs << u"0xC6"_qs
                                    << u"C6"_qs << u"所有字节求和取低 8 位"_qs;
        // Separators and 0x prefixes are not data.
        QTest::newRow("separators") << u"0x31, 0x32;33_34-35|36 37\t38 39"_qs << CrcMode::crc32 << false
                                    << u"9 字节"_qs << u"0xCBF43926"_qs << u"CB F4 39 26"_qs
                                    << u"标准 CRC-32/ISO-HDLC"_qs;
        QTest::newRow("MODBUS frame") << u"01 03 00 00 00 01"_qs << CrcMode::crc16Modbus << false << u"6 字节"_qs
                                      << u"0x0A84"_qs << u"0A 84"_qs << u"多项式 0xA001，初值 0xFFFF"_qs;
        QTest::newRow("MODBUS frame swapped") << u"01 03 00 00 00 01"_qs << CrcMode::crc16Modbus << true
                                              << u"6 字节"_qs << u"0x840A"_qs << u"84 0A"_qs
                                              << u"多项式 0xA001，初值 0xFFFF"_qs;
        QTest::newRow("CRC32 swapped") << u"313233343536373839"_qs << CrcMode::crc32 << true << u"9 字节"_qs
                                       << u"0x2639F4CB"_qs << u"26 39 F4 CB"_qs << u"标准 CRC-32/ISO-HDLC"_qs;
        QTest::newRow("one byte, swap changes nothing") << u"31 32 33"_qs << CrcMode::xor8 << true << u"3 字节"_qs
                                                        << u"0x30"_qs << u"30"_qs << u"所有字节异或"_qs;
    }

    void showsTheChecksumOfTheInput()
    {
        QFETCH(QString, input);
        QFETCH(CrcMode, mode);
        QFETCH(bool, swap);
        Calculator calc(QString{});
        // Typed, chosen and toggled as a user would, to follow every recomputation.
        QTest::keyClicks(calc.dialog->findChild<QLineEdit *>(), input);
        calc.choose(mode);
        if (swap)
            calc.toggleSwap();
        QCOMPARE(calc.dialog->findChild<ChipButton *>()->isSelected(), swap);
        QTEST(calc.shown("byteCount"), "byteCount");
        QTEST(calc.shown("value"), "value");
        QTEST(calc.shown("ascii"), "ascii");
        const QList<ToneLabel *> labels = calc.dialog->findChildren<ToneLabel *>();
        QFETCH(QString, description);
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](ToneLabel *l) { return l->text() == description; }));
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](ToneLabel *l) {
            return l->text() == (swap ? u"低字节在前"_qs : u"高字节在前"_qs);
        }));
    }

    void copiesTheBytesWithoutPrefixInShownOrder_data()
    {
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QString>("copied");
        QTest::newRow("most significant first") << false << u"0A84"_qs;
        QTest::newRow("swapped") << true << u"840A"_qs;
    }

    void copiesTheBytesWithoutPrefixInShownOrder()
    {
        QFETCH(bool, swap);
        Calculator calc(u"01 03 00 00 00 01"_qs);
        if (swap)
            calc.toggleSwap();
        QApplication::clipboard()->clear();
        QTest::mouseClick(calc.button(u"复制"_qs), Qt::LeftButton);
        QTEST(QApplication::clipboard()->text(), "copied");
        auto *notice = calc.window.findChild<SnackBar *>();
        QVERIFY(notice);
        QCOMPARE(notice->text(), u"校验值已复制"_qs);
        QVERIFY(calc.dialog->isVisible());
    }

    void swapTogglesBack()
    {
        Calculator calc(u"01 03 00 00 00 01"_qs);
        calc.toggleSwap();
        calc.toggleSwap();
        QCOMPARE(calc.shown("value"), u"0x0A84"_qs);
    }

    void opensOverTheWindowAndGoesWhenDismissed_data()
    {
        QTest::addColumn<QString>("dismissal");
        QTest::newRow("close button") << u"button"_qs;
        QTest::newRow("press beside the dialog") << u"veil"_qs;
        QTest::newRow("Escape") << u"escape"_qs;
    }

    void opensOverTheWindowAndGoesWhenDismissed()
    {
        QFETCH(QString, dismissal);
        QWidget window;
        window.resize(1000, 700);
        window.show();
        showCrcDialog(&window, u"AA 55"_qs);
        QPointer<CrcDialog> dialog = window.findChild<CrcDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit *>()->text(), u"AA 55"_qs);
        QCOMPARE(dialog->width(), CrcDialog::maxWidth);
        // The veil is the window's one child besides the dialog.
        QWidgetList veils = window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        veils.removeOne(dialog.data());
        QCOMPARE(veils.size(), 1);
        QCOMPARE(veils.first()->geometry(), window.rect());
        if (dismissal == u"veil")
            QTest::mouseClick(veils.first(), Qt::LeftButton, {}, QPoint(5, 5));
        else if (dismissal == u"escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(buttonWithText(dialog, u"关闭"_qs), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000);
        // Nothing of it stays over the window.
        QVERIFY(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
    }

    void keepsWithinASmallWindow()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        showCrcDialog(&window, {});
        auto *dialog = window.findChild<CrcDialog *>();
        QVERIFY(dialog->width() <= 400 - 2 * AppDialog::windowMargin);
        dialog->close();
    }
};

QTEST_MAIN(TestCrcDialog)
#include "test_crc_dialog.moc"
