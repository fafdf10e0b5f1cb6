#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <exception>

// Futures that are already finished, for operations that complete at once.
inline QFuture<void> readyFuture()
{
    return QtFuture::makeReadyFuture();
}

template <typename T = void> QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

template <typename T = void, typename E> QFuture<T> failedFuture(const E &error)
{
    return failedFuture<T>(std::make_exception_ptr(error));
}

// Calls `handler` with `future` once it has finished: at once when it already
// has, else from `owner`'s event loop. Nothing runs once `owner` is gone (a
// continuation with a context that died before the future ends asserts).
template <typename T, typename Handler> void whenFinished(const QFuture<T> &future, QObject *owner, Handler handler)
{
    if (future.isFinished()) {
        handler(future);
        return;
    }
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, handler = std::move(handler)]() mutable {
                         watcher->deleteLater();
                         handler(watcher->future());
                     });
    watcher->setFuture(future);
}
