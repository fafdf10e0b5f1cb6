// The shared controls: number box and text input editing rules, the switch,
// chips and drop-down reporting through their signals only.
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/theme/pal.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestControls : public QObject {
    Q_OBJECT

    // A number box wired like a screen wires it: each commit is stored and the
    // box is rebuilt with the stored value.
    struct BoundNumBox {
        int stored;
        NumBox box;
        QList<int> commits;

        BoundNumBox(int value, int minimum, int maximum) : stored(value), box(value, minimum, maximum)
        {
            QObject::connect(&box, &NumBox::changed, &box, [this](int v) {
                commits << v;
                stored = v;
                box.setValue(v);
            });
            box.show();
            box.editor()->setFocus();
        }
        QString text() const { return box.editor()->text(); }
    };

private Q_SLOTS:
    void numBoxCommitsEveryKeystrokeAndEnter()
    {
        BoundNumBox bound(115200, 50, 20000000);
        bound.box.editor()->end(false);
        QTest::keyClick(bound.box.editor(), Qt::Key_0);
        QCOMPARE(bound.commits, QList<int>{1152000});
        QTest::keyClick(bound.box.editor(), Qt::Key_Return);
        QCOMPARE(bound.commits, (QList<int>{1152000, 1152000}));
        QCOMPARE(bound.text(), QStringLiteral("1152000"));
    }

    void numBoxClampsAndReplacesTextWhenValueChanges()
    {
        BoundNumBox bound(115200, 50, 20000000);
        bound.box.editor()->selectAll();
        QTest::keyClick(bound.box.editor(), Qt::Key_9);
        QCOMPARE(bound.commits, QList<int>{50});
        QCOMPARE(bound.text(), QStringLiteral("50"));
        QCOMPARE(bound.box.editor()->cursorPosition(), 2);
        QTest::keyClick(bound.box.editor(), Qt::Key_0);
        QCOMPARE(bound.commits.last(), 500);
        QCOMPARE(bound.text(), QStringLiteral("500"));
    }

    void numBoxKeepsTypedTextWhenClampedValueIsUnchanged()
    {
        BoundNumBox bound(50, 50, 1000);
        bound.box.editor()->selectAll();
        QTest::keyClick(bound.box.editor(), Qt::Key_5);
        QCOMPARE(bound.commits, QList<int>{50});
        QCOMPARE(bound.text(), QStringLiteral("5"));
    }

    void numBoxIgnoresEmptyText()
    {
        BoundNumBox bound(9600, 50, 20000000);
        bound.box.editor()->selectAll();
        QTest::keyClick(bound.box.editor(), Qt::Key_Backspace);
        QVERIFY(bound.commits.isEmpty());
        QCOMPARE(bound.stored, 9600);
    }

    void numBoxFiltersToDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("committed");
        QTest::newRow("pasted letters") << QStringLiteral("12a3") << QStringLiteral("123") << 123;
        // 45 is below the minimum: the stored value becomes 50 and the text follows it.
        QTest::newRow("sign and point") << QStringLiteral("-4.5") << QStringLiteral("50") << 50;
        QTest::newRow("spaces") << QStringLiteral(" 7 7 ") << QStringLiteral("77") << 77;
    }

    void numBoxFiltersToDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, committed);
        BoundNumBox bound(1000, 50, 5000);
        bound.box.editor()->selectAll();
        QApplication::clipboard()->setText(typed);
        bound.box.editor()->paste();
        QCOMPARE(bound.text(), shown);
        QCOMPARE(bound.commits.last(), committed);
    }

    void appInputEchoRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("parentValue");
        QTest::addColumn<QString>("shown");
        // The parent echoes what was typed: nothing moves.
        QTest::newRow("echo") << QStringLiteral("abc") << QStringLiteral("abc") << QStringLiteral("abc");
        // The parent leaves its value alone while the user types.
        QTest::newRow("parent unchanged") << QStringLiteral("abc") << QStringLiteral("start")
                                          << QStringLiteral("abc");
        // The parent sets something new (a reset): it replaces the text.
        QTest::newRow("reset") << QStringLiteral("abc") << QStringLiteral("default") << QStringLiteral("default");
    }

    void appInputEchoRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, parentValue);
        QFETCH(QString, shown);
        AppInput input(QStringLiteral("start"));
        QSignalSpy changes(&input, &AppInput::changed);
        input.show();
        input.editor()->selectAll();
        QTest::keyClicks(input.editor(), typed);
        QCOMPARE(changes.last().first().toString(), typed);
        input.editor()->setCursorPosition(1);
        input.setValue(parentValue);
        QCOMPARE(input.text(), shown);
        QCOMPARE(input.editor()->cursorPosition(), shown == typed ? 1 : static_cast<int>(shown.size()));
    }

    void appInputDisabledCannotBeFocused()
    {
        AppInput input(QStringLiteral("x"));
        input.setEnabled(false);
        input.show();
        input.editor()->setFocus();
        QVERIFY(!input.editor()->hasFocus());
    }

    void miniSwitchAsksWithoutToggling()
    {
        MiniSwitch toggle(false);
        QSignalSpy asked(&toggle, &MiniSwitch::changed);
        toggle.show();
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toBool(), true);
        QVERIFY(!toggle.isChecked());

        toggle.setChecked(true);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(asked.last().first().toBool(), false);

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&toggle);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::CheckBox);
        QVERIFY(accessible->state().checked);
    }

    void miniSwitchThumbSlidesToTheOtherSide()
    {
        MiniSwitch toggle(false);
        toggle.show();
        const QColor offThumb = toggle.grab().toImage().pixelColor(8, 8);
        QCOMPARE(offThumb, Pal::dark().textDim);
        toggle.setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(toggle.grab().toImage().pixelColor(20, 8), Pal::dark().onAccent, 2000);
        QCOMPARE(toggle.grab().toImage().pixelColor(4, 8), Pal::dark().accent);
    }

    void chipFillFollowsState_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("selected") << true << true << Pal::dark().accent;
        QTest::newRow("tappable") << false << true << Pal::dark().input;
        QTest::newRow("without action") << false << false << QColor(Qt::transparent);
    }

    void chipFillFollowsState()
    {
        QFETCH(bool, selected);
        QFETCH(bool, tappable);
        QFETCH(QColor, fill);
        ChipButton chip(QStringLiteral("HEX"));
        chip.setSelected(selected);
        chip.setEnabled(tappable);
        chip.resize(chip.sizeHint());
        QImage image(chip.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        chip.render(&image, {}, {}, QWidget::RenderFlags());
        QCOMPARE(image.pixelColor(chip.width() - 3, 3), fill);
    }

    void chipSelectedWithoutIconShowsCheckMark()
    {
        ChipButton selected(QStringLiteral("A"));
        selected.setSelected(true);
        ChipButton checked(QStringLiteral("A"));
        checked.setSelected(true);
        checked.setGlyph(Icon::check);
        ChipButton empty(QStringLiteral("A"));
        empty.setSelected(true);
        empty.setGlyph(Icon::saveOutlined);
        for (ChipButton *chip : {&selected, &checked, &empty})
            chip->resize(chip->sizeHint());
        QCOMPARE(selected.grab().toImage(), checked.grab().toImage());
        QVERIFY(selected.grab().toImage() != empty.grab().toImage());
    }

    void dropdownReportsChosenValueOnly()
    {
        MiniDropdown dropdown;
        dropdown.addItem(QStringLiteral("关闭"), 0);
        dropdown.addItem(QStringLiteral("CRC8"), 3);
        QSignalSpy chosen(&dropdown, &MiniDropdown::changed);
        dropdown.setValue(3);
        QCOMPARE(dropdown.currentText(), QStringLiteral("CRC8"));
        QVERIFY(chosen.isEmpty());
        Q_EMIT dropdown.activated(0);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toInt(), 0);
    }
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"
