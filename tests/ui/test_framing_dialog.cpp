// The framing dialog: it stores the framing, the idle gap, the reply time-out
// and a frame definition with its fields in the session's settings on "保存",
// and refuses a definition that cannot cut frames with the reason the
// definition gives, storing nothing.
#include "session/app_state.h"
#include "support/session_fixture.h"
#include "ui/controls/app_input.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/num_box.h"
#include "ui/dialogs/field_table.h"
#include "ui/dialogs/framing_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// As a pick from the list does: the current item changes, then it is reported.
void choose(MiniDropdown *dropdown, int value)
{
    dropdown->setCurrentIndex(dropdown->findData(value));
    Q_EMIT dropdown->activated(dropdown->currentIndex());
}

void type(AppInput *input, const QString &text)
{
    QLineEdit *editor = input->editor();
    editor->selectAll();
    editor->insert(text);
}

void enter(NumBox *box, int value)
{
    box->setValue(value);
    Q_EMIT box->changed(value);
}

struct DialogBench {
    AppState state;
    QWidget window;
    FramingDialog *dialog = nullptr;

    DialogBench()
    {
        state.dirty = false;
        window.resize(1000, 800);
        window.show();
        dialog = new FramingDialog(state, &window);
        dialog->present();
    }
    template <typename W> W *find(const char *name) const
    {
        return dialog->findChild<W *>(QString::fromLatin1(name));
    }
    AppInput *input(const char *name) const { return find<AppInput>(name); }
    MiniDropdown *dropdown(const char *name) const { return find<MiniDropdown>(name); }
    void press(const QString &text)
    {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == text)
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }
};

} // namespace

class TestFramingDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { forgetSavedConfig(); }

    void savesAWorkingDefinition()
    {
        DialogBench bench;
        choose(bench.dropdown("framing"), int(Framing::definition));
        enter(bench.find<NumBox>("gap"), 40);
        enter(bench.find<NumBox>("replyTimeout"), 250);
        type(bench.input("header"), u"AA 55"_qs);
        choose(bench.dropdown("length"), int(FrameLength::lengthField));
        type(bench.input("lengthOffset"), u"2"_qs);
        choose(bench.dropdown("checksum"), int(CrcMode::crc16Modbus));
        bench.dialog->fieldTable()->addRow();
        type(bench.input("fieldName"), u"temp"_qs);
        type(bench.input("fieldOffset"), u"3"_qs);
        choose(bench.dropdown("fieldType"), int(FieldType::i16));
        type(bench.input("fieldBits"), u"4:8"_qs);
        type(bench.input("fieldScale"), u"0.1"_qs);
        type(bench.input("fieldUnit"), u"°C"_qs);
        QCOMPARE(bench.dialog->problem(), QString());
        bench.press(u"保存"_qs);

        const Settings::Receive &receive = bench.state.settings.receive;
        QCOMPARE(receive.framing, Framing::definition);
        QCOMPARE(receive.idleGapMs, 40);
        QCOMPARE(receive.replyTimeoutMs, 250);
        const FrameDefinition &stored = receive.frameDefinition;
        QCOMPARE(stored.header, QByteArray::fromHex("AA55"));
        QCOMPARE(stored.length, FrameLength::lengthField);
        QCOMPARE(stored.lengthOffset, 2);
        QCOMPARE(stored.checksum, CrcMode::crc16Modbus);
        QCOMPARE(stored.fields.size(), 1);
        const FieldDefinition &field = stored.fields.first();
        QCOMPARE(field.name, u"temp"_qs);
        QCOMPARE(field.offset, 3);
        QCOMPARE(field.type, FieldType::i16);
        QCOMPARE(field.firstBit, 4);
        QCOMPARE(field.bits, 8);
        QCOMPARE(field.scale, 0.1);
        QCOMPARE(field.unit, u"°C"_qs);
        QVERIFY(bench.state.dirty);
        QTRY_VERIFY(!bench.dialog->isVisible());
    }

    void showsTheStoredDefinition()
    {
        AppState state;
        FrameDefinition stored;
        stored.header = QByteArray::fromHex("7E");
        stored.length = FrameLength::endMarker;
        stored.endMarker = QByteArray::fromHex("0D0A");
        stored.fields = {FieldDefinition{u"rpm"_qs, -4, FieldType::u16, ByteOrder::big}};
        state.settings.receive.frameDefinition = stored;
        state.settings.receive.framing = Framing::definition;
        QWidget window;
        auto *dialog = new FramingDialog(state, &window);
        // Opened and saved unchanged, the definition reads back the same.
        QCOMPARE(std::get<FrameDefinition>(dialog->definition()), stored);
        QVERIFY(dialog->save());
        QCOMPARE(state.settings.receive.frameDefinition, stored);
    }

    void refusesADefinitionThatCannotWork_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("fixedSize");
        QTest::addColumn<int>("checksumTo");
        QTest::addColumn<QString>("fieldOffset");
        QTest::addColumn<QString>("reason"); // empty: the definition's own
        QTest::newRow("header longer than the frame") << u"AA 55 01 02"_qs << 2 << -3 << u"0"_qs << QString();
        QTest::newRow("checksum beyond the frame") << u"AA"_qs << 6 << 9 << u"0"_qs << QString();
        QTest::newRow("header not hex") << u"AZ"_qs << 6 << -3 << u"0"_qs << u"帧头不是十六进制字节"_qs;
        QTest::newRow("field offset not a number") << u"AA"_qs << 6 << -3 << u"x"_qs
                                                  << u"第 1 个字段的「位置」不是数字"_qs;
    }

    void refusesADefinitionThatCannotWork()
    {
        QFETCH(QString, header);
        QFETCH(int, fixedSize);
        QFETCH(int, checksumTo);
        QFETCH(QString, fieldOffset);
        QFETCH(QString, reason);
        DialogBench bench;
        const Settings before = bench.state.settings;
        choose(bench.dropdown("framing"), int(Framing::definition));
        type(bench.input("header"), header);
        enter(bench.find<NumBox>("fixedSize"), fixedSize);
        choose(bench.dropdown("checksum"), int(CrcMode::crc16Modbus));
        type(bench.input("checksumTo"), QString::number(checksumTo));
        bench.dialog->fieldTable()->addRow();
        type(bench.input("fieldName"), u"v"_qs);
        type(bench.input("fieldOffset"), fieldOffset);
        if (reason.isEmpty()) {
            FrameDefinition expected;
            expected.header = QByteArray::fromHex(header.toLatin1());
            expected.fixedSize = fixedSize;
            expected.checksum = CrcMode::crc16Modbus;
            expected.checksumTo = checksumTo;
            expected.fields = {FieldDefinition{u"v"_qs}};
            QVERIFY(expected.validate());
            reason = *expected.validate();
        }
        QCOMPARE(bench.dialog->problem(), reason);
        bench.press(u"保存"_qs);
        QVERIFY(bench.dialog->isVisible());
        QVERIFY(bench.state.settings == before);
        QVERIFY(!bench.state.dirty);
    }

    void eachLengthKindShowsItsOwnSettings()
    {
        DialogBench bench;
        choose(bench.dropdown("framing"), int(Framing::definition));
        const QList<std::pair<FrameLength, const char *>> kinds{{FrameLength::fixed, "fixedSize"},
                                                                {FrameLength::lengthField, "lengthOffset"},
                                                                {FrameLength::endMarker, "endMarker"}};
        for (const auto &[kind, shown] : kinds) {
            choose(bench.dropdown("length"), int(kind));
            for (const auto &[other, name] : kinds)
                QCOMPARE(bench.find<QWidget>(name)->isVisibleTo(bench.dialog), other == kind);
        }
    }
};

QTEST_MAIN(TestFramingDialog)
#include "test_framing_dialog.moc"
