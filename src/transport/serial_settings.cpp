#include "transport/serial_settings.h"

sp_parity parityCode(const QString &parity)
{
    if (parity == u"odd")
        return SP_PARITY_ODD;
    if (parity == u"even")
        return SP_PARITY_EVEN;
    if (parity == u"mark")
        return SP_PARITY_MARK;
    if (parity == u"space")
        return SP_PARITY_SPACE;
    return SP_PARITY_NONE;
}

FlowSettings flowSettings(const SerialParams &params)
{
    // Both spellings are accepted, exactly and case-sensitively: stored
    // configurations use either.
    const QString &flow = params.flow;
    const sp_rts rtsLine = params.rts ? SP_RTS_ON : SP_RTS_OFF;
    const sp_dtr dtrLine = params.dtr ? SP_DTR_ON : SP_DTR_OFF;
    if (flow == u"rtscts" || flow == u"rtsCts")
        return {SP_RTS_FLOW_CONTROL, SP_CTS_FLOW_CONTROL, std::nullopt, std::nullopt, SP_XONXOFF_DISABLED};
    if (flow == u"xonxoff" || flow == u"xonXoff")
        return {rtsLine, std::nullopt, dtrLine, std::nullopt, SP_XONXOFF_INOUT};
    if (flow == u"dtrdsr" || flow == u"dtrDsr")
        return {std::nullopt, std::nullopt, SP_DTR_FLOW_CONTROL, SP_DSR_FLOW_CONTROL, SP_XONXOFF_DISABLED};
    return {rtsLine, SP_CTS_IGNORE, dtrLine, SP_DSR_IGNORE, SP_XONXOFF_DISABLED};
}

QString serialLabel(const QString &endpoint, const SerialParams &params)
{
    return endpoint + QStringLiteral(" · ") + params.summary();
}
