#include "config/settings.h"

QList<QuickCommand> Settings::defaultQuickCommands()
{
    return defaultQuickCommands([](const char *name) { return tr(name); });
}

QList<QuickCommand> Settings::defaultQuickCommands(const std::function<QString(const char *)> &nameIn)
{
    return {
        {QStringLiteral("AT"), QStringLiteral("AT\\r\\n"), false, false, 1000},
        {nameIn(QT_TRANSLATE_NOOP("Settings", "查询版本")), QStringLiteral("AT+VER?\\r\\n"), false, false, 1000},
        {nameIn(QT_TRANSLATE_NOOP("Settings", "查询状态")), QStringLiteral("AT+STATUS?\\r\\n"), false, false, 1000},
        {nameIn(QT_TRANSLATE_NOOP("Settings", "重启设备")), QStringLiteral("AT+REBOOT\\r\\n"), false, false, 3000},
    };
}

QList<AutoReplyRule> Settings::defaultAutoReplies()
{
    return {{QStringLiteral("PING"), QStringLiteral("PONG"), false, false, MatchMode::equals, true}};
}
