#pragma once

#include "model/futures.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// The outcome of `future`, or a failure with `timedOut` when it has not come
// within `ms`. Whichever comes first settles the result; the other is ignored.
// Both run on `context`'s thread and stop with it: `context` may go before
// `future` ends, and the result is then cancelled.
template <typename T>
QFuture<T> withDeadline(QFuture<T> future, QObject *context, int ms, std::exception_ptr timedOut)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> result = promise->future();
    // Taking the promise out of the slot before finishing it means nothing
    // that runs inside finish() can settle it a second time.
    auto slot = std::make_shared<std::shared_ptr<QPromise<T>>>(std::move(promise));

    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [slot, timer, timedOut] {
        timer->deleteLater();
        if (auto expired = std::exchange(*slot, nullptr)) {
            expired->setException(timedOut);
            expired->finish();
        }
    });
    timer->start(ms);

    whenFinished(future, context, [slot, timer](QFuture<T> done) {
        auto settled = std::exchange(*slot, nullptr);
        if (!settled)
            return;
        timer->stop();
        timer->deleteLater();
        try {
            if constexpr (std::is_void_v<T>)
                done.waitForFinished();
            else
                settled->addResult(done.result());
        } catch (...) {
            settled->setException(std::current_exception());
        }
        settled->finish();
    });
    return result;
}
