#pragma once

#include "ui/refresh_gate.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// Waits until every view on screen has run the refresh the session's last
// changes asked for, and the paints those refreshes asked for are done. A view
// refreshes later while changes come in bursts, so a fixed wait is not enough.
inline void settleRefreshes()
{
    const auto idle = [] {
        for (const QWidget *window : QApplication::topLevelWidgets()) {
            for (const RefreshGate *gate : window->findChildren<RefreshGate *>()) {
                if (gate->pending())
                    return false;
            }
        }
        return true;
    };
    QVERIFY(QTest::qWaitFor(idle, 5000));
    QApplication::processEvents();
}
