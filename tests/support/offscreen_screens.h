#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Gives the offscreen platform the screens described by `screens` (its JSON
// list: name, x, y, width, height, logicalDpi, dpr); call before the
// application starts. The file must live as long as the application.
inline bool useOffscreenScreens(QTemporaryFile &file, const QByteArray &screens)
{
    if (!file.open())
        return false;
    file.write(R"({"windowFrameMargins": false, "screens": )" + screens + '}');
    file.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.fileName().toLocal8Bit());
    return true;
}
