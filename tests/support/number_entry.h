#pragma once

#include "ui/controls/num_box.h"

#include <QLineEdit>
#include <QTest>

// Types `digits` into a number box as a user does: the old text selected, the
// digits key by key, then Enter, which commits.
inline void enterNumber(NumBox *box, const QString &digits)
{
    QLineEdit *editor = box->editor();
    editor->selectAll();
    QTest::keyClicks(editor, digits);
    QTest::keyClick(editor, Qt::Key_Return);
}
