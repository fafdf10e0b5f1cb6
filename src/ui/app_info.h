#pragma once

#include <QString>

// The version the interface shows, from the project's version.
inline QString appVersion()
{
    return QStringLiteral(QUORVIX_VERSION);
}

// The project's web site, from the same place as the package's.
inline QString appHomepage()
{
    return QStringLiteral(QUORVIX_HOMEPAGE);
}
