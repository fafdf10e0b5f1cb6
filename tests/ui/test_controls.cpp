// The shared controls: number box and text input editing rules, the switch,
// chips and drop-down reporting through their signals only, and the wheel
// passing over controls it must not change.
#include "support/wheel_turn.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_button.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/num_box.h"
#include "ui/controls/wheel_guard.h"
#include "ui/theme/pal.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

// How an edit of a number box ends.
enum class Finish { enter, leave, pause, focusTaken };
Q_DECLARE_METATYPE(Finish)

class TestControls : public QObject {
    Q_OBJECT

    // A number box wired like a screen wires it (each commit is stored and the
    // box is given the stored value), in a window with a second field to move
    // the focus to.
    struct BoundNumBox {
        int stored;
        QList<int> commits;
        QWidget window;
        NumBox *box;
        QLineEdit *next;

        BoundNumBox(int value, int minimum, int maximum)
            : stored(value), box(new NumBox(value, minimum, maximum, &window)), next(new QLineEdit(&window))
        {
            QObject::connect(box, &NumBox::changed, box, [this](int v) {
                commits << v;
                stored = v;
                box->setValue(v);
            });
            next->move(0, 40);
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            editor()->setFocus();
            editor()->selectAll();
        }
        QLineEdit *editor() const { return box->editor(); }
        QString text() const { return editor()->text(); }
    };

private Q_SLOTS:
    void numBoxCommitsWhenTheEditEnds_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Finish>("finish");
        QTest::addColumn<QList<int>>("commits");
        QTest::addColumn<QString>("shown");
        QTest::newRow("9600, Enter") << 115200 << u"9600"_qs << Finish::enter << QList<int>{9600} << u"9600"_qs;
        QTest::newRow("9600, leaving") << 115200 << u"9600"_qs << Finish::leave << QList<int>{9600} << u"9600"_qs;
        QTest::newRow("9600, a pause") << 115200 << u"9600"_qs << Finish::pause << QList<int>{9600} << u"9600"_qs;
        QTest::newRow("below the minimum, Enter") << 115200 << u"9"_qs << Finish::enter << QList<int>{50} << u"50"_qs;
        QTest::newRow("below the minimum, leaving") << 115200 << u"9"_qs << Finish::leave << QList<int>{50} << u"50"_qs;
        // A pause only commits a number in range: the 9 may be the start of 9600.
        QTest::newRow("below the minimum, a pause") << 115200 << u"9"_qs << Finish::pause << QList<int>{} << u"9"_qs;
        QTest::newRow("above the maximum, Enter") << 115200 << u"99999999999999999999"_qs << Finish::enter
                                                  << QList<int>{20000000} << u"20000000"_qs;
        QTest::newRow("leading zeros, Enter") << 115200 << u"0096"_qs << Finish::enter << QList<int>{96} << u"96"_qs;
        // Clamped to the value it already holds: nothing to report, the box shows the value.
        QTest::newRow("minimum again, Enter") << 50 << u"5"_qs << Finish::enter << QList<int>{} << u"50"_qs;
        QTest::newRow("unchanged, Enter") << 9600 << u"9600"_qs << Finish::enter << QList<int>{} << u"9600"_qs;
        // Focus taken away, not left by the user (a popup, the box going away).
        QTest::newRow("9600, focus taken") << 115200 << u"9600"_qs << Finish::focusTaken << QList<int>{} << u"9600"_qs;
        QTest::newRow("emptied, leaving") << 9600 << QString() << Finish::leave << QList<int>{} << u"9600"_qs;
        QTest::newRow("emptied, a pause") << 9600 << QString() << Finish::pause << QList<int>{} << QString();
    }

    void numBoxCommitsWhenTheEditEnds()
    {
        QFETCH(int, value);
        QFETCH(QString, typed);
        QFETCH(Finish, finish);
        QFETCH(QList<int>, commits);
        QFETCH(QString, shown);
        BoundNumBox bound(value, 50, 20000000);
        if (typed.isEmpty())
            QTest::keyClick(bound.editor(), Qt::Key_Backspace);
        // Key by key; the text is never changed under the cursor.
        for (qsizetype i = 0; i < typed.size(); ++i) {
            QTest::keyClicks(bound.editor(), typed.at(i));
            QCOMPARE(bound.text(), typed.left(i + 1));
        }
        QVERIFY(bound.commits.isEmpty());
        switch (finish) {
        case Finish::enter:
            QTest::keyClick(bound.editor(), Qt::Key_Return);
            break;
        case Finish::leave:
            QTest::mouseClick(bound.next, Qt::LeftButton);
            QVERIFY(!bound.editor()->hasFocus());
            break;
        case Finish::focusTaken:
            bound.next->setFocus(Qt::OtherFocusReason);
            QVERIFY(!bound.editor()->hasFocus());
            break;
        case Finish::pause:
            if (commits.isEmpty())
                QTest::qWait(3 * NumBox::pauseMs);
            QTRY_COMPARE_WITH_TIMEOUT(bound.commits.size(), commits.size(), 5000);
            break;
        }
        QCOMPARE(bound.commits, commits);
        QCOMPARE(bound.text(), shown);
        QCOMPARE(bound.box->value(), commits.isEmpty() ? value : commits.last());
    }

    void numBoxFiltersToDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filtered");
        QTest::addColumn<int>("committed");
        QTest::newRow("pasted letters") << u"12a3"_qs << u"123"_qs << 123;
        QTest::newRow("sign and point") << u"-4.5"_qs << u"45"_qs << 50;
        QTest::newRow("spaces") << u" 7 7 "_qs << u"77"_qs << 77;
    }

    void numBoxFiltersToDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filtered);
        QFETCH(int, committed);
        BoundNumBox bound(1000, 50, 5000);
        QApplication::clipboard()->setText(typed);
        bound.editor()->paste();
        QCOMPARE(bound.text(), filtered);
        QTest::keyClick(bound.editor(), Qt::Key_Return);
        QCOMPARE(bound.commits, QList<int>{committed});
        QCOMPARE(bound.text(), QString::number(committed));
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

    void wheelPassesOverUnfocusedControls_data()
    {
        QTest::addColumn<bool>("slider");
        QTest::newRow("drop-down") << false;
        QTest::newRow("slider") << true;
    }

    void wheelPassesOverUnfocusedControls()
    {
        QFETCH(bool, slider);
        QScrollArea area;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        QWidget *control = nullptr;
        std::function<int()> setting;
        if (slider) {
            auto *length = new QSlider(Qt::Horizontal);
            length->setRange(0, 10);
            length->setValue(5);
            guardWheel(length);
            control = length;
            setting = [length] { return length->value(); };
        } else {
            auto *parity = new MiniDropdown;
            for (const QString &item : {u"无 None"_qs, u"偶校验 Even"_qs, u"奇校验 Odd"_qs, u"标记 Mark"_qs})
                parity->addItem(item, item);
            control = parity;
            setting = [parity] { return parity->currentIndex(); };
        }
        auto *other = new QLineEdit;
        column->addSpacing(300);
        column->addWidget(other);
        column->addWidget(control);
        column->addSpacing(900);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        other->setFocus();
        QScrollBar *bar = area.verticalScrollBar();
        const int before = setting();
        turnWheelOver(control);
        QCOMPARE(setting(), before);
        QVERIFY(bar->value() > 0);

        // With the keyboard's focus the control takes the wheel as its own.
        control->setFocus();
        const int scrolled = bar->value();
        turnWheelOver(control);
        QVERIFY(setting() != before);
        QCOMPARE(bar->value(), scrolled);
    }

    // Tab walks through every kind of control, and the one it reaches shows a mark.
    void keyboardFocusIsMarked()
    {
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto *start = new QLineEdit;
        auto *chip = new ChipButton(u"HEX 发送"_qs);
        auto *selectedChip = new ChipButton(u"交换字节"_qs);
        selectedChip->setSelected(true);
        auto *dropdown = new MiniDropdown;
        dropdown->addItem(u"关闭"_qs, 0);
        const QList<QWidget *> controls{chip,
                                        selectedChip,
                                        dropdown,
                                        new AppButton(AppButton::Look::filled, u"发送"_qs),
                                        new AppButton(AppButton::Look::outlined, u"清空"_qs),
                                        new MiniButton(Icon::timer, u"快捷指令"_qs, 24),
                                        new IconAction(Icon::timer, u"设置"_qs),
                                        new MiniSwitch(true)};
        layout->addWidget(start);
        for (QWidget *control : controls)
            layout->addWidget(control);
        row.show();
        QVERIFY(QTest::qWaitForWindowActive(&row));
        start->setFocus();
        QList<QImage> unmarked;
        for (QWidget *control : controls)
            unmarked << control->grab().toImage();

        for (qsizetype i = 0; i < controls.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), controls.at(i));
            QVERIFY2(controls.at(i)->grab().toImage() != unmarked.at(i), controls.at(i)->metaObject()->className());
        }
    }

    void dropdownIsWideEnoughForItsLongestItem()
    {
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto *dropdown = new MiniDropdown;
        dropdown->setLeastWidth(100);
        dropdown->addItem(u"关闭"_qs, 0);
        layout->addWidget(dropdown);
        layout->addStretch(1);
        row.resize(600, 40);
        row.show();
        QTRY_COMPARE(dropdown->width(), 100);
        const QString longest = u"CRC16/MODBUS 与更长的名字"_qs;
        dropdown->addItem(longest, 1);
        // The text, its inset and the arrow all fit.
        QTRY_VERIFY(dropdown->width() > dropdown->fontMetrics().horizontalAdvance(longest) + 22);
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
