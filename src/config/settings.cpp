#include "config/settings.h"

QList<QuickCommand> Settings::defaultQuickCommands()
{
    return {
        {QStringLiteral("AT"), QStringLiteral("AT\\r\\n"), false, false, 1000},
        {tr("查询版本"), QStringLiteral("AT+VER?\\r\\n"), false, false, 1000},
        {tr("查询状态"), QStringLiteral("AT+STATUS?\\r\\n"), false, false, 1000},
        {tr("重启设备"), QStringLiteral("AT+REBOOT\\r\\n"), false, false, 3000},
    };
}

QList<AutoReplyRule> Settings::defaultAutoReplies()
{
    return {{QStringLiteral("PING"), QStringLiteral("PONG"), false, false, true, true}};
}
