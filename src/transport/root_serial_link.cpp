/*
 * Refuses to open or write by returning futures that have already failed, with no state emitted,
 * while close() still succeeds.
 */
#include "transport/root_serial_link.h"

#include "model/errors.h"
#include "model/futures.h"
#include "transport/serial_settings.h"

RootSerialLink::RootSerialLink(QString path, SerialParams params, QObject *parent)
    : BaseLink(parent), path_(std::move(path)), params_(std::move(params))
{
}

QString RootSerialLink::label() const
{
    return serialLabel(path_, params_) + QStringLiteral(" (root)");
}

QFuture<void> RootSerialLink::open()
{
    return failedFuture(UnsupportedError(tr("root 串口仅在 Android 上可用")));
}

QFuture<void> RootSerialLink::write(const QByteArray &)
{
    return failedFuture(StateError(tr("root 串口未打开")));
}

QFuture<void> RootSerialLink::close()
{
    // Emitted even though nothing was opened, and before the controllers are disposed of.
    emitState(LinkState::closed);
    disposeControllers();
    return readyFuture();
}
