#pragma once

#include "model/errors.h"

#include <QFuture>
#include <QTest>

#include <optional>

// Runs the event loop until `future` ends; returns the error text it failed
// with, or nothing when it succeeded.
template <typename T> std::optional<QString> waitForError(QFuture<T> future, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QTest::qWait(5);
    if (!future.isFinished())
        return QStringLiteral("<still running>");
    try {
        future.waitForFinished();
    } catch (const std::exception &) {
        return errorText(std::current_exception());
    }
    return std::nullopt;
}
