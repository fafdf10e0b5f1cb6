#pragma once

#include <QAbstractSocket>

#include <sys/socket.h>

// Makes the next close of `socket` a reset instead of the normal end of the
// connection (no lingering); false when the system refused.
inline bool resetOnClose(QAbstractSocket &socket)
{
    const linger abortive{1, 0};
    return ::setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                        sizeof abortive)
           == 0;
}
