// Screenshot benches take the folder to write to as their first argument (a
// new temporary folder, kept for the look, when none is given) and the
// language to render in ("zh" or "en") as their second.
#pragma once

#include "ui/language.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

inline QDir screenshotFolder()
{
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 2)
        Language::apply(arguments.at(2));
    if (arguments.size() > 1)
        return QDir(arguments.at(1));
    QTemporaryDir temporary;
    temporary.setAutoRemove(false);
    return QDir(temporary.path());
}
