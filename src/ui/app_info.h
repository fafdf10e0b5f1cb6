#pragma once

#include <QString>

// The version the interface shows, from the project's version.
inline QString appVersion()
{
    return QStringLiteral(QUORVIX_VERSION);
}
