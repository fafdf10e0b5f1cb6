#pragma once

#include "probe/ble_adv_source.h"
#include "model/errors.h"
#include "model/futures.h"

#include <QStringList>

// The native side of a method channel, played by a test: answers every call
// with `reply`, or fails it when `error` is set.
class FakeMethodChannel : public MethodChannelHandler {
public:
    QVariant reply;
    std::optional<QString> error;
    QStringList calls;

    QFuture<QVariant> invokeMethod(const QString &method) override
    {
        calls << method;
        if (error)
            return failedFuture<QVariant>(MessageError(*error));
        return QtFuture::makeReadyFuture(reply);
    }
};
