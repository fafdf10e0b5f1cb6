#pragma once

#include <QFuture>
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
