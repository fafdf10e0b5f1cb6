#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// GETs each URL in turn, each with a client of its own that is dropped with
// its connections when the attempt ends, until one answers status 200 with a
// trimmed UTF-8 body of 1 to 63 characters. Each wait of an attempt (sending
// the request, the response, the whole body) is bounded by `timeoutMs`; any
// failure moves on to the next URL. None when every URL failed.
QFuture<std::optional<QString>> queryPublicIp(const QList<QUrl> &urls, int timeoutMs);
