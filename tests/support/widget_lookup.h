#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

// The first push button below `in` that reads `text` and is not hidden, or none.
inline QPushButton *buttonWithText(const QWidget *in, const QString &text)
{
    for (QPushButton *button : in->findChildren<QPushButton *>()) {
        if (button->text() == text && !button->isHidden())
            return button;
    }
    return nullptr;
}
