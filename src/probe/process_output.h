#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

// Runs `program` without a console or input and yields what it printed on
// standard output once it exits. Absent when it cannot start, crashes or is
// still running after `timeoutMs` (it is killed then). Never fails.
QFuture<std::optional<QByteArray>> readProcessOutput(const QString &program, const QStringList &arguments,
                                                     int timeoutMs);
