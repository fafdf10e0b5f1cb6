#pragma once

#include <QKeySequence>
#include <QString>

// A tooltip that also names the keys doing the same, as "保存配置  Ctrl+S".
inline QString withShortcut(const QString &tip, const QKeySequence &keys)
{
    return tip + QStringLiteral("  ") + keys.toString(QKeySequence::NativeText);
}
