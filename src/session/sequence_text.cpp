#include "session/sequence_text.h"

#include <QRegularExpression>

SequenceText::Expanded SequenceText::expand(const QString &text, const Counters &counters)
{
    static const QRegularExpression reference(QStringLiteral(R"(\$\{([A-Za-z_]\w*)(?::(0?)(\d{0,2})([dxX]))?\})"));
    Expanded result;
    qsizetype done = 0;
    for (const QRegularExpressionMatch &found : reference.globalMatch(text)) {
        result.text += QStringView(text).sliced(done, found.capturedStart() - done);
        done = found.capturedEnd();
        const QString name = found.captured(1);
        const auto value = counters.find(name);
        if (value == counters.end()) {
            result.missing = name;
            return result;
        }
        const QString kind = found.captured(4);
        const int base = kind.isEmpty() || kind == u"d" ? 10 : 16;
        // Negative counters show as two's complement in hexadecimal.
        QString digits = base == 10 ? QString::number(value->second)
                                    : QString::number(static_cast<quint64>(value->second), 16);
        if (kind == u"X")
            digits = digits.toUpper();
        const int width = found.captured(3).toInt();
        const QChar fill = found.captured(2).isEmpty() ? u' ' : u'0';
        if (fill == u'0' && digits.startsWith(u'-'))
            result.text += u'-' + digits.sliced(1).rightJustified(width - 1, fill);
        else
            result.text += digits.rightJustified(width, fill);
    }
    result.text += QStringView(text).sliced(done);
    return result;
}
