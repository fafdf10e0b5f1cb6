#include "host/frame_theme.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QWidget>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QSettings>

#include <dwmapi.h>
#include <windows.h>

namespace {

constexpr DWORD useImmersiveDarkMode = 20;

void applyFrameTheme(HWND window)
{
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (!light.isValid())
        return;
    const BOOL dark = light.toUInt() == 0;
    DwmSetWindowAttribute(window, useImmersiveDarkMode, &dark, sizeof dark);
}

class ColorizationWatcher : public QAbstractNativeEventFilter {
public:
    explicit ColorizationWatcher(HWND window) : window_(window) {}

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->hwnd == window_ && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
            applyFrameTheme(window_);
        return false;
    }

private:
    HWND window_;
};

} // namespace

void followSystemFrameTheme(QWidget &window)
{
    const auto handle = reinterpret_cast<HWND>(window.winId());
    applyFrameTheme(handle);
    static ColorizationWatcher watcher(handle);
    QCoreApplication::instance()->installNativeEventFilter(&watcher);
}
#endif
